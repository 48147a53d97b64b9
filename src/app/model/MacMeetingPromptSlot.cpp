#include "MacMeetingPromptSlot.h"

#include "dictation/MacDictationSession.h"
#include "meetings/MacMeetingCards.h"

MacMeetingPromptSlot::MacMeetingPromptSlot(MacDictationSession &session) : m_session(session) {}

MacMeetingPromptSlot::~MacMeetingPromptSlot() = default;

MacMeetingCard *MacMeetingPromptSlot::pillCard() const {
    return m_cards ? m_cards->pill() : nullptr;
}

MacMeetingCard *MacMeetingPromptSlot::notchCard() const {
    return m_cards ? m_cards->notch() : nullptr;
}

MacMeetingCard *MacMeetingPromptSlot::peekCard() const {
    return m_cards ? m_cards->peek() : nullptr;
}

void MacMeetingPromptSlot::showPrompt(const MacMeetingPrompt &prompt) {
    // The same prompt back keeps its cards; a new one gets new ones. The
    // overlays let go of the old cards only when they load the new ones:
    // those go with the prompt after this one.
    if (!m_cards || m_cards->id() != prompt.id) {
        m_retired = std::move(m_cards);
        m_cards = std::make_unique<MacMeetingCards>(prompt);
    }
    m_session.setPillPrompt(m_cards->pillPrompt());
    m_session.updatePresentation();
}

void MacMeetingPromptSlot::dismissPrompt(const QUuid &id) {
    m_session.dismissPrompt(id);
}

std::optional<QUuid> MacMeetingPromptSlot::promptID() const {
    const std::optional<MacPillPrompt> &prompt = m_session.pillPrompt();
    return prompt ? std::optional<QUuid>(prompt->id) : std::nullopt;
}

bool MacMeetingPromptSlot::isDictationIdle() const {
    return m_session.visiblePhase() == MacDictationSession::Phase::Idle;
}

bool MacMeetingPromptSlot::isPointerOverOverlay() const {
    return pointerOverOverlay && pointerOverOverlay();
}

bool MacMeetingPromptSlot::isNotchPeeking() const {
    return notchPeeking && notchPeeking();
}

bool MacMeetingPromptSlot::canUseNotch() const {
    return m_session.canUseNotch();
}
