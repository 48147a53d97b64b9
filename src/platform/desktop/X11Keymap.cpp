/*
 * Caches the server's keysym table as a flat list: one row per keycode, starting at the smallest,
 * with `m_perKeyCode` columns each. Both lookups are index arithmetic on it and return 0 until a
 * load has succeeded.
 */
#include "X11Keymap.h"

#include <xcb/xcb.h>

#include <cstdlib>

bool X11Keymap::load(xcb_connection_t *connection) {
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Both ends are included: keycodes 8 to 255 make 248 rows.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    // On failure the previous table stays in use.
    if (!reply) {
        return false;
    }
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
    m_minKeyCode = setup->min_keycode;
    m_perKeyCode = reply->keysyms_per_keycode;
    // Copied, because `syms` points into the reply freed next.
    m_keysyms = QList<quint32>(syms, syms + length);
    std::free(reply);
    return true;
}

quint32 X11Keymap::primaryKeysym(int keyCode) const {
    // With a smallest keycode of 8 and 7 columns, keycode 10 starts at index 14.
    const qsizetype index = qsizetype(keyCode - m_minKeyCode) * m_perKeyCode;
    if (m_perKeyCode <= 0 || keyCode < m_minKeyCode || index >= m_keysyms.size()) {
        return 0;
    }
    return m_keysyms[index];
}

int X11Keymap::keyCodeFor(quint32 keysym) const {
    if (m_perKeyCode <= 0) {
        return 0;
    }
    int anyColumn = 0;
    for (qsizetype i = 0; i < m_keysyms.size(); ++i) {
        if (m_keysyms[i] != keysym) {
            continue;
        }
        // The reverse step: index 17 with 7 columns is row 2, column 3, so keycode 10.
        const int keyCode = m_minKeyCode + int(i / m_perKeyCode);
        if (i % m_perKeyCode == 0) {
            return keyCode;
        }
        // Only remembered, since a later keycode may still carry the keysym in its first column.
        if (anyColumn == 0) {
            anyColumn = keyCode;
        }
    }
    return anyColumn;
}
