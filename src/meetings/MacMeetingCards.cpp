/*
 * Builds the cards that one meeting prompt needs and packs them for the dictation overlays. The
 * constructor asks formsOf() which forms the prompt's card has and creates a child card for each.
 * pillPrompt() later nests the notch data inside the pill data, together with the id and glow kept
 * from the prompt.
 */
#include "meetings/MacMeetingCards.h"

#include "meetings/MacMeetingCard.h"

namespace {

QVariant cardView(MacMeetingCard *card) {
    return card ? QVariant::fromValue<QObject *>(card) : QVariant();
}

// A null card gives an invalid size and, in cardView(), an invalid QVariant, so pillPrompt() needs
// no check for a missing pill.
QSizeF cardSize(const MacMeetingCard *card) {
    return card ? card->size() : QSizeF();
}

} // namespace

MacMeetingCards::MacMeetingCards(const MacMeetingPrompt &prompt, QObject *parent)
    : QObject(parent), m_id(prompt.id), m_glow(prompt.glow), m_notchOnly(prompt.notchOnly) {
    const MacMeetingCard::Forms forms = MacMeetingCard::formsOf(prompt.card);
    m_pill = forms.pill ? new MacMeetingCard(*forms.pill, prompt, this) : nullptr;
    m_notch = new MacMeetingCard(forms.notch, prompt, this);
    m_peek = forms.peek ? new MacMeetingCard(*forms.peek, prompt, this) : nullptr;
}

MacMeetingCards::~MacMeetingCards() = default;

MacNotchGlow MacMeetingCards::notchGlow(MacMeetingPrompt::Glow glow) {
    switch (glow) {
    case MacMeetingPrompt::Glow::breathe:
        break;
    case MacMeetingPrompt::Glow::flashAccent:
        return MacNotchGlow::flash(MacNotchGlow::Tone::accent);
    case MacMeetingPrompt::Glow::flashSuccess:
        return MacNotchGlow::flash(MacNotchGlow::Tone::success);
    case MacMeetingPrompt::Glow::flashWarning:
        return MacNotchGlow::flash(MacNotchGlow::Tone::warning);
    }
    return MacNotchGlow::breathe();
}

MacPillPrompt MacMeetingCards::pillPrompt() const {
    MacNotchPrompt notch;
    notch.size = cardSize(m_notch);
    notch.view = cardView(m_notch);
    notch.glow = notchGlow(m_glow);
    // Without a peek card, notch.peek keeps its default, which differs from a Peek holding an
    // empty view.
    if (m_peek) {
        notch.peek = MacNotchPrompt::Peek{cardSize(m_peek), cardView(m_peek)};
    }
    MacPillPrompt pill;
    pill.id = m_id;
    pill.size = cardSize(m_pill);
    pill.view = cardView(m_pill);
    pill.notch = notch;
    pill.notchOnly = m_notchOnly;
    return pill;
}
