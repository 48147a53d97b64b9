/*
 * Turns key presses and releases into taps and remembers the last short one to pair it with the
 * next.
 */
#include "DictationDoubleTapState.h"

bool DictationDoubleTapState::update(bool pressed, double time) {
    if (pressed) {
        if (!pressedAt) {
            pressedAt = time;
        }
        return false;
    }
    if (!pressedAt) {
        return false;
    }
    const double pressed0 = *pressedAt;
    pressedAt.reset();
    if (time >= pressed0 && time - pressed0 < kMaxTap) {
        if (lastRelease && pressed0 >= *lastRelease && pressed0 - *lastRelease <= kMaxGap) {
            // Forgotten, so a third quick tap starts a new pair.
            lastRelease.reset();
            return true;
        }
        lastRelease = time;
        return false;
    }
    lastRelease.reset();
    return false;
}
