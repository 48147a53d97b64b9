#pragma once

#include "platform/desktop/KeystrokePoster.h"
#include "platform/desktop/X11Keymap.h"

class OwnEventWindow;
struct xcb_connection_t;

// Posts keystrokes through the XTest extension on its own X connection. Before
// each keystroke it arms the shared own-event window so the input monitor
// recognises it. Ctrl is the left Control key; V is the key that carries "v"
// in the current layout, or the physical V key when none does.
class XTestKeystrokePoster : public KeystrokePoster {
public:
    explicit XTestKeystrokePoster(OwnEventWindow *ownEvents = nullptr);
    ~XTestKeystrokePoster() override;

    bool hasAccess() override;
    bool prepare() override;
    void post(Key key, bool down) override;

    // The physical V key (evdev KEY_V + 8), for layouts without a "v".
    static constexpr int kPhysicalV = 55;

private:
    bool connectIfNeeded();
    int keyCodeOf(Key key) const;

    OwnEventWindow *m_ownEvents;
    xcb_connection_t *m_connection = nullptr;
    bool m_hasXTest = false;
    X11Keymap m_keymap;
    int m_control = 0;
    int m_shift = 0;
    int m_v = 0;
};
