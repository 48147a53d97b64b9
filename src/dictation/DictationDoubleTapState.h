#pragma once

#include <optional>

// Detects a double tap of the Fn key from its press and release times.
struct DictationDoubleTapState {
    static constexpr double kMaxTap = 0.3; // seconds a tap may last
    static constexpr double kMaxGap = 0.5; // seconds from the first release to the second press

    std::optional<double> pressedAt;
    std::optional<double> lastRelease;

    // Feeds one change of the key (time in seconds); true when this change is
    // the release that completes a double tap.
    bool update(bool pressed, double time);

    friend bool operator==(const DictationDoubleTapState &, const DictationDoubleTapState &) = default;
};

// The held state of a key as last reported.
struct DictationHoldState {
    bool held = false;
};
