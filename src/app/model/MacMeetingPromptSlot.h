#pragma once

#include "meetings/MacMeetingPromptHost.h"

class MacDictationSession;

// The dictation session's prompt slot as meeting detection uses it: a meeting
// card becomes the session's prompt (pill form unless the card is notch-only,
// a notch form with the card's glow and, for a detected meeting, a peek).
// The card's view is a map the overlays bind to: "card" (detected, ended,
// saved, recordingStarted), "meeting" (the meeting's name), "countdown" (the
// countdown object, absent for flash cards) and "recording" (the session).
// Until the overlays report hovering and peeking, the pointer is never over
// them and the notch never peeks. Main thread only.
class MacMeetingPromptSlot : public MacMeetingPromptHost {
public:
    explicit MacMeetingPromptSlot(MacDictationSession &session);

    void showPrompt(const MacMeetingPrompt &prompt) override;
    void dismissPrompt(const QUuid &id) override;
    std::optional<QUuid> promptID() const override;
    bool isDictationIdle() const override;
    bool isPointerOverOverlay() const override;
    bool isNotchPeeking() const override;
    bool canUseNotch() const override;

    static QString cardName(MacMeetingPrompt::Card card);

private:
    MacDictationSession &m_session;
};
