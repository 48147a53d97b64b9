#pragma once

#include "dictation/MacDictationSession.h"

#include <QString>
#include <optional>

// What the dictation overlays read of the session, copied into a plain value
// so the size and text rules are pure functions of it. Main thread only.
struct MacDictationOverlayState {
    using Phase = MacDictationSession::Phase;

    // The visible phase (an unconfirmed hold still reads idle).
    Phase phase = Phase::Idle;
    QString message;
    bool resultPasted = false;
    bool stoppedAtLimit = false;
    bool canRetry = false;
    bool hasPendingRecording = false;
    bool online = true;
    bool shortcutReady = false;
    MacDictationShortcut::Key shortcutKey = MacDictationShortcut::Key::Fn;
    // The application the text went to; none without an insertion target.
    std::optional<QString> targetAppName;
    bool hasTargetIcon = false;
    std::optional<MacPillPrompt> prompt;
    bool hasNotchActivity = false;
    double recordedSeconds = 0;

    static MacDictationOverlayState from(const MacDictationSession &session, bool online);

    // The prompt the pill shows: only while idle, never one meant for the notch only.
    const MacPillPrompt *pillPrompt() const;
    // The prompt the notch shows: only while idle, only one with a notch form.
    const MacPillPrompt *notchPrompt() const;
    // The overlays show the session's message (failure, unpasted or limit-stopped result).
    bool showsMessage() const;
};
