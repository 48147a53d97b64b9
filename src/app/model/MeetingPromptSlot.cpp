#include "MeetingPromptSlot.h"

#include "dictation/DictationSession.h"
#include "meetings/MeetingCards.h"

MeetingPromptSlot::MeetingPromptSlot(DictationSession &session) : m_session(session) {}

MeetingPromptSlot::~MeetingPromptSlot() = default;

MeetingCard *MeetingPromptSlot::pillCard() const {
    return m_cards ? m_cards->pill() : nullptr;
}

MeetingCard *MeetingPromptSlot::notchCard() const {
    return m_cards ? m_cards->notch() : nullptr;
}

MeetingCard *MeetingPromptSlot::peekCard() const {
    return m_cards ? m_cards->peek() : nullptr;
}

void MeetingPromptSlot::showPrompt(const MeetingPrompt &prompt) {
    // The same prompt back keeps its cards; a new one gets new ones. The
    // overlays let go of the old cards only when they load the new ones:
    // those go with the prompt after this one.
    if (!m_cards || m_cards->id() != prompt.id) {
        m_retired = std::move(m_cards);
        m_cards = std::make_unique<MeetingCards>(prompt);
        m_cards->setReduceMotion(m_reduceMotion);
    }
    m_session.setPillPrompt(m_cards->pillPrompt());
    m_session.updatePresentation();
}

void MeetingPromptSlot::setReduceMotion(bool reduce) {
    m_reduceMotion = reduce;
    if (m_cards) {
        m_cards->setReduceMotion(reduce);
    }
}

void MeetingPromptSlot::dismissPrompt(const QUuid &id) {
    m_session.dismissPrompt(id);
}

std::optional<QUuid> MeetingPromptSlot::promptID() const {
    const std::optional<PillPrompt> &prompt = m_session.pillPrompt();
    return prompt ? std::optional<QUuid>(prompt->id) : std::nullopt;
}

bool MeetingPromptSlot::isDictationIdle() const {
    return m_session.visiblePhase() == DictationSession::Phase::Idle;
}

bool MeetingPromptSlot::isPointerOverOverlay() const {
    return pointerOverOverlay && pointerOverOverlay();
}

bool MeetingPromptSlot::isNotchPeeking() const {
    return notchPeeking && notchPeeking();
}

bool MeetingPromptSlot::canUseNotch() const {
    return m_session.canUseNotch();
}
