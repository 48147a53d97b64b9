#pragma once

#include "platform/permissions/PermissionProbes.h"

// What dictation needs from a Linux desktop: an X server to hear the hold key
// and paste through (an X11 session's, where every application is within
// reach; or XWayland in a Wayland session, where only the applications that
// run under XWayland are), the X input extensions that let the hold key be
// heard and the text be pasted, and the accessibility bus that tells where the
// text goes.
struct DictationCapabilities {
    bool x11Session = false;   // an X server to work through (X11 session or XWayland)
    bool inputService = false; // it offers XInput and XTEST
    bool accessibilityService = false;
    bool x11AppsOnly = false; // XWayland: native Wayland applications are out of reach

    friend bool operator==(const DictationCapabilities &, const DictationCapabilities &) = default;

    // From what the app's own X connection is and offers.
    static DictationCapabilities from(const DisplayAccess &display, bool accessibilityService);
    // Reads them from this session (short, bounded queries of the display and the bus).
    static DictationCapabilities read();
};
