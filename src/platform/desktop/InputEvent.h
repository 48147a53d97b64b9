#pragma once

#include <QtGlobal>

// One keyboard or mouse event of the login session as the dictation shortcut
// sees it. The modifier word and key codes follow one fixed table so that the
// shortcut logic does not depend on the window system.
struct InputEvent {
    enum class Type {
        FlagsChanged,   // a modifier went down or up; `flags` is the new modifier word
        KeyDown,        // a non-modifier key went down (never an autorepeat)
        LeftMouseDown,  // button 1
        RightMouseDown, // button 3
        OtherMouseDown, // button 2, 8, 9 and above (never the wheel)
        TapDisabled,    // the monitor lost its connection and re-established it
    };

    Type type = Type::KeyDown;
    quint64 flags = 0;
    int keyCode = 0;
    qint64 timestampNs = 0;
    // Set on the app's own synthetic paste keystrokes: never user input.
    bool ownEvent = false;
};

// The modifier word. On X11 the right Ctrl key stands for the Fn key (it only
// sets `Fn`, not `Control`) and the right Alt / AltGr key sets `Option` plus
// the right-hand device bit.
namespace InputFlags {
constexpr quint64 RightOptionDevice = 0x40;
constexpr quint64 Shift = 0x20000;
constexpr quint64 Control = 0x40000;
constexpr quint64 Option = 0x80000;
constexpr quint64 Command = 0x100000;
constexpr quint64 Fn = 0x800000;
constexpr quint64 OtherModifiers = Shift | Control | Option | Command;
} // namespace InputFlags

// Key codes carried by events. Every key without a role of its own reports `Other`.
namespace InputKeyCode {
constexpr int Other = 0;
constexpr int Escape = 53;
constexpr int RightOption = 61;
constexpr int Fn = 63;
} // namespace InputKeyCode
