#pragma once

#include <functional>

// What a detected-meeting prompt answers: the card's buttons call start and
// dismiss, its options menu snooze, ignore and openSettings, the countdown timeout.
struct MeetingDetectedActions {
    std::function<void()> start;
    std::function<void()> dismiss;
    std::function<void()> timeout;
    std::function<void()> snooze;
    std::function<void()> ignore;
    std::function<void()> openSettings;
};

// What a meeting-ended prompt answers: the card's buttons call finish and keep,
// the countdown timeout.
struct MeetingEndedActions {
    std::function<void()> finish;
    std::function<void()> keep;
    std::function<void()> timeout;
};
