/*
 * Sends key presses and releases to the X server over one connection, opened on first need and
 * closed by the destructor. prepare() looks up the key codes and keeps them in members; post()
 * only reads them, so prepare() has to run before it.
 */
#include "XTestKeystrokePoster.h"

#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/OwnEventWindow.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

XTestKeystrokePoster::XTestKeystrokePoster(OwnEventWindow *ownEvents) : m_ownEvents(ownEvents) {}

XTestKeystrokePoster::~XTestKeystrokePoster() {
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

bool XTestKeystrokePoster::connectIfNeeded() {
    // A healthy connection without XTest answers false here again without reconnecting; only a
    // broken one is closed and replaced.
    if (m_connection && !xcb_connection_has_error(m_connection)) {
        return m_hasXTest;
    }
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    m_connection = DesktopSession::connectToX11();
    if (!m_connection) {
        return false;
    }
    // The reply belongs to the connection's own cache, so it must not be freed.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_test_id);
    m_hasXTest = extension && extension->present;
    return m_hasXTest;
}

bool XTestKeystrokePoster::hasAccess() {
    return connectIfNeeded();
}

bool XTestKeystrokePoster::prepare() {
    if (!connectIfNeeded() || !m_keymap.load(m_connection)) {
        return false;
    }
    m_control = m_keymap.keyCodeFor(X11Keymap::ControlL);
    m_shift = m_keymap.keyCodeFor(X11Keymap::ShiftL);
    m_v = m_keymap.keyCodeFor(X11Keymap::V);
    // Code 0 means the layout has no such key. Only V has a fallback, so only Control and Shift
    // decide the result.
    if (m_v == 0) {
        m_v = kPhysicalV;
    }
    return m_control != 0 && m_shift != 0;
}

int XTestKeystrokePoster::keyCodeOf(Key key) const {
    switch (key) {
    case Key::Control:
        return m_control;
    case Key::Shift:
        return m_shift;
    case Key::V:
        return m_v;
    }
    return 0;
}

void XTestKeystrokePoster::post(Key key, bool down) {
    const int keyCode = keyCodeOf(key);
    if (!m_connection || keyCode == 0) {
        return;
    }
    // Arming comes first, since the event may reach the monitor as soon as it is sent.
    if (m_ownEvents) {
        m_ownEvents->arm(keyCode, down);
    }
    xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, quint8(keyCode),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // One round trip: the keystroke is in the server before anything that follows.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
