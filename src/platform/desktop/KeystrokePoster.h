#pragma once

// Posts the synthetic keystrokes of a paste to whichever window has the
// keyboard focus.
class KeystrokePoster {
public:
    enum class Key { Control, Shift, V };

    virtual ~KeystrokePoster() = default;

    // May this process post keystrokes at all.
    virtual bool hasAccess() = 0;
    // Resolves the keys of the current layout; false when they cannot be posted.
    virtual bool prepare() = 0;
    virtual void post(Key key, bool down) = 0;
};
