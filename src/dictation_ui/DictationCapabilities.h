#pragma once

// What dictation needs from a Linux desktop: an X11 session (a Wayland
// session keeps other applications' input and windows apart), the X input
// extensions that let the hold key be heard and the text be pasted, and the
// accessibility bus that tells where the text goes.
struct DictationCapabilities {
    bool x11Session = false;
    bool inputService = false;
    bool accessibilityService = false;

    friend bool operator==(const DictationCapabilities &, const DictationCapabilities &) = default;

    // Reads them from this session (short, bounded queries of the display and the bus).
    static DictationCapabilities read();
};
