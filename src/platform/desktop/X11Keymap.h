#pragma once

#include <QList>
#include <QtGlobal>

struct xcb_connection_t;

// The keyboard mapping of one X connection: which keycodes carry which keysyms.
// Reload it on MappingNotify.
class X11Keymap {
public:
    // Keysyms this app cares about.
    enum Keysym : quint32 {
        V = 0x0076,
        Escape = 0xff1b,
        ShiftL = 0xffe1,
        ShiftR = 0xffe2,
        ControlL = 0xffe3,
        ControlR = 0xffe4,
        MetaL = 0xffe7,
        MetaR = 0xffe8,
        AltL = 0xffe9,
        AltR = 0xffea,
        SuperL = 0xffeb,
        SuperR = 0xffec,
        IsoLevel3Shift = 0xfe03,
    };

    bool load(xcb_connection_t *connection);

    // The keysym in the first column of `keyCode` (0 when none).
    quint32 primaryKeysym(int keyCode) const;
    // The first keycode whose first column is `keysym`, else the first keycode
    // carrying it in any column; 0 when the layout has none.
    int keyCodeFor(quint32 keysym) const;

private:
    int m_minKeyCode = 0;
    int m_perKeyCode = 0;
    QList<quint32> m_keysyms;
};
