#pragma once

#include "meetings/MacMeetingPromptHost.h"

#include <functional>
#include <memory>

class MacDictationSession;
class MacMeetingCard;
class MacMeetingCards;

// The dictation session's prompt slot as meeting detection uses it: a meeting
// card becomes the session's prompt (pill form unless the card is notch-only,
// a notch form with the card's glow and, for a detected meeting, a peek).
// Each form's view is its card object (MacMeetingCard), sized as the card
// measures itself; the cards of the prompt in the slot are kept until another
// prompt replaces it. Hovering and peeking are what the overlays report
// through the hooks (never, until they are set). Main thread only.
class MacMeetingPromptSlot : public MacMeetingPromptHost {
public:
    explicit MacMeetingPromptSlot(MacDictationSession &session);
    ~MacMeetingPromptSlot() override;

    void showPrompt(const MacMeetingPrompt &prompt) override;
    void dismissPrompt(const QUuid &id) override;
    std::optional<QUuid> promptID() const override;
    bool isDictationIdle() const override;
    bool isPointerOverOverlay() const override;
    bool isNotchPeeking() const override;
    bool canUseNotch() const override;

    // The pointer rests on the pill or the notch; the notch shows a peek.
    std::function<bool()> pointerOverOverlay;
    std::function<bool()> notchPeeking;

    // The cards of the prompt in the slot: pill, notch and peek forms (null where it has none).
    MacMeetingCard *pillCard() const;
    MacMeetingCard *notchCard() const;
    MacMeetingCard *peekCard() const;

private:
    MacDictationSession &m_session;
    std::unique_ptr<MacMeetingCards> m_retired;
    std::unique_ptr<MacMeetingCards> m_cards;
};
