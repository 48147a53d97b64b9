#pragma once

#include "meetings/MeetingPromptHost.h"

#include <functional>
#include <memory>

class DictationSession;
class MeetingCard;
class MeetingCards;

// The dictation session's prompt slot as meeting detection uses it: a meeting
// card becomes the session's prompt (pill form unless the card is notch-only,
// a notch form with the card's glow and, for a detected meeting, a peek).
// Each form's view is its card object (MeetingCard), sized as the card
// measures itself; the cards of the prompt in the slot are kept until another
// prompt replaces it. Hovering and peeking are what the overlays report
// through the hooks (never, until they are set). Main thread only.
class MeetingPromptSlot : public MeetingPromptHost {
public:
    explicit MeetingPromptSlot(DictationSession &session);
    ~MeetingPromptSlot() override;

    void showPrompt(const MeetingPrompt &prompt) override;
    void dismissPrompt(const QUuid &id) override;
    std::optional<QUuid> promptID() const override;
    bool isDictationIdle() const override;
    bool isPointerOverOverlay() const override;
    bool isNotchPeeking() const override;
    bool canUseNotch() const override;

    // The pointer rests on the pill or the notch; the notch shows a peek.
    std::function<bool()> pointerOverOverlay;
    std::function<bool()> notchPeeking;

    // The cards, those shown now and those made later, animate less (the desktop asks for reduced motion).
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }

    // The cards of the prompt in the slot: pill, notch and peek forms (null where it has none).
    MeetingCard *pillCard() const;
    MeetingCard *notchCard() const;
    MeetingCard *peekCard() const;

private:
    DictationSession &m_session;
    std::unique_ptr<MeetingCards> m_retired;
    std::unique_ptr<MeetingCards> m_cards;
    bool m_reduceMotion = false;
};
