#pragma once

#include "dictation/DictationSession.h"

#include <QString>
#include <optional>

// What the dictation overlays read of the session, copied into a plain value
// so the size and text rules are pure functions of it. Main thread only.
struct DictationOverlayState {
    using Phase = DictationSession::Phase;

    // The visible phase (an unconfirmed hold still reads idle).
    Phase phase = Phase::Idle;
    QString message;
    bool resultPasted = false;
    bool stoppedAtLimit = false;
    bool canRetry = false;
    bool hasPendingRecording = false;
    bool online = true;
    bool shortcutReady = false;
    DictationShortcut::Key shortcutKey = DictationShortcut::Key::Fn;
    // The application the text went to; none without an insertion target.
    std::optional<QString> targetAppName;
    // Its icon (a theme name or a file), and whether the desktop has it.
    QString targetIcon;
    bool hasTargetIcon = false;
    std::optional<PillPrompt> prompt;
    bool hasNotchActivity = false;
    double recordedSeconds = 0;

    static DictationOverlayState from(const DictationSession &session, bool online);
    // An icon theme name or file the desktop can draw.
    static bool hasIcon(const QString &icon);

    // The prompt the pill shows: only while idle, never one meant for the notch only.
    const PillPrompt *pillPrompt() const;
    // The prompt the notch shows: only while idle, only one with a notch form.
    const PillPrompt *notchPrompt() const;
    // The overlays show the session's message (failure, unpasted or limit-stopped result).
    bool showsMessage() const;
};
