#pragma once

#include "capture/RecordingSession.h"
#include "meetings/MeetingApp.h"
#include "meetings/MeetingCountdown.h"
#include "meetings/MeetingPromptActions.h"

#include <QPointer>
#include <QUuid>
#include <optional>


// One card for the dictation overlays to show: a meeting prompt (with its pill
// and notch forms, and a peek form for a detected meeting) or a short
// notch-only flash card. The overlay host draws the card for `card` from the
// values here; the cards keep no state of their own.
struct MeetingPrompt {
    enum class Card {
        detected,         // "Meeting detected": start, dismiss, options
        ended,            // "Meeting ended": keep recording, finish and save
        saved,            // the recording was saved (notch only)
        recordingStarted, // a recording started (notch only)
    };
    // How the notch glows while the card is up.
    enum class Glow {
        breathe,
        flashAccent,
        flashSuccess,
        flashWarning,
    };

    QUuid id;
    Card card = Card::detected;
    std::optional<MeetingApp> meeting;
    Glow glow = Glow::breathe;
    // Shown only where the notch can be used.
    bool notchOnly = false;
    // The detected card has a collapsed form while the notch peeks.
    bool hasPeek = false;
    QPointer<MeetingCountdown> countdown;
    QPointer<RecordingSession> recording;
    MeetingDetectedActions detectedActions;
    MeetingEndedActions endedActions;
};
