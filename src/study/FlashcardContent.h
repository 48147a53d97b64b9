#pragma once

#include "study/Flashcard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The text of a flashcards craft: {"cards": [...]}.
struct FlashcardContent {
    QList<Flashcard> cards; // "cards", in stored order

    // The deck in a craft's text, taken as it is (no trimming, no code-fence
    // removal); nothing when it does not decode or has no cards.
    static std::optional<FlashcardContent> parse(const QString &text);
    QByteArray toJson() const;

    friend bool operator==(const FlashcardContent &, const FlashcardContent &) = default;
};
