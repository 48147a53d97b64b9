/*
 * Builds the cards of one meeting prompt and packs them into the value the overlays take. The
 * constructor asks formsOf() which forms the prompt's card has and makes a MeetingCard for each as
 * its QObject child. pillPrompt() then reads size and view from those same cards, so the views it
 * hands out last no longer than this object.
 */
#include "meetings/MeetingCards.h"

#include "meetings/MeetingCard.h"

namespace {

QVariant cardView(MeetingCard *card) {
    return card ? QVariant::fromValue<QObject *>(card) : QVariant();
}

// A missing card gives QSizeF(), whose width and height are -1, not 0.
QSizeF cardSize(const MeetingCard *card) {
    return card ? card->size() : QSizeF();
}

} // namespace

MeetingCards::MeetingCards(const MeetingPrompt &prompt, QObject *parent)
    : QObject(parent), m_id(prompt.id), m_glow(prompt.glow), m_notchOnly(prompt.notchOnly) {
    const MeetingCard::Forms forms = MeetingCard::formsOf(prompt.card);
    m_pill = forms.pill ? new MeetingCard(*forms.pill, prompt, this) : nullptr;
    m_notch = new MeetingCard(forms.notch, prompt, this);
    m_peek = forms.peek ? new MeetingCard(*forms.peek, prompt, this) : nullptr;
}

MeetingCards::~MeetingCards() = default;

void MeetingCards::setReduceMotion(bool reduce) {
    // Pill and peek are null when the prompt's card has no such form.
    for (MeetingCard *card : {m_pill.data(), m_notch.data(), m_peek.data()}) {
        if (card) {
            card->setReduceMotion(reduce);
        }
    }
}

NotchGlow MeetingCards::notchGlow(MeetingPrompt::Glow glow) {
    switch (glow) {
    case MeetingPrompt::Glow::breathe:
        break;
    case MeetingPrompt::Glow::flashAccent:
        return NotchGlow::flash(NotchGlow::Tone::accent);
    case MeetingPrompt::Glow::flashSuccess:
        return NotchGlow::flash(NotchGlow::Tone::success);
    case MeetingPrompt::Glow::flashWarning:
        return NotchGlow::flash(NotchGlow::Tone::warning);
    }
    // breathe ends here, as would a value outside the enum.
    return NotchGlow::breathe();
}

PillPrompt MeetingCards::pillPrompt() const {
    NotchPrompt notch;
    notch.size = cardSize(m_notch);
    notch.view = cardView(m_notch);
    notch.glow = notchGlow(m_glow);
    if (m_peek) {
        notch.peek = NotchPrompt::Peek{cardSize(m_peek), cardView(m_peek)};
    }
    PillPrompt pill;
    pill.id = m_id;
    pill.size = cardSize(m_pill);
    pill.view = cardView(m_pill);
    pill.notch = notch;
    pill.notchOnly = m_notchOnly;
    return pill;
}
