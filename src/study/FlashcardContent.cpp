/*
 * Decodes a deck from a craft's text and encodes it again, both through ContentList and under one
 * shared key, so the directions stay in step.
 */
#include "study/FlashcardContent.h"

#include "study/ContentList.h"

namespace {

const QString cardsKey = QStringLiteral("cards");

} // namespace

std::optional<FlashcardContent> FlashcardContent::parse(const QString &text) {
    auto cards = ContentList::parse<Flashcard>(text, cardsKey, &Flashcard::fromJson);
    if (!cards) {
        return std::nullopt;
    }
    return FlashcardContent{std::move(*cards)};
}

QByteArray FlashcardContent::toJson() const {
    return ContentList::write(cards, cardsKey);
}
