/*
 * Decides which kind of study a craft offers and counts its items. A recognised type settles the
 * kind without a look at the text, so having a kind does not promise that the text parses. The
 * count therefore parses the text itself, and it can be none for a craft that has a kind.
 */
#include "study/StudyCraft.h"

#include "library/Craft.h"
#include "study/FlashcardContent.h"
#include "study/QuizContent.h"

std::optional<StudyCraft::Kind> StudyCraft::studyKind(const QString &craftType, const QString &craftText) {
    const QString type = craftType.toLower();
    if (type == QLatin1String("quiz")) {
        return Kind::Quiz;
    }
    if (type == QLatin1String("flashcards") || type == QLatin1String("flashcard")) {
        return Kind::Flashcards;
    }
    // Leading blanks are ignored, so "  {" goes on to the parsers, while plain prose gets no kind
    // without a parse.
    if (!craftText.trimmed().startsWith(QLatin1Char('{'))) {
        return std::nullopt;
    }
    // The parse takes the text as stored, untrimmed.
    if (QuizContent::parse(craftText)) {
        return Kind::Quiz;
    }
    if (FlashcardContent::parse(craftText)) {
        return Kind::Flashcards;
    }
    return std::nullopt;
}

std::optional<StudyCraft::Kind> StudyCraft::studyKind(const Craft &craft) {
    return studyKind(craft.craftType(), craft.craftText());
}

std::optional<qint64> StudyCraft::studyItemCount(const QString &craftType, const QString &craftText) {
    const auto kind = studyKind(craftType, craftText);
    if (!kind) {
        return std::nullopt;
    }
    if (*kind == Kind::Quiz) {
        // Type "quiz" with a text that does not parse gives none here, not a count of 0.
        const auto quiz = QuizContent::parse(craftText);
        return quiz ? std::optional<qint64>(quiz->questions.size()) : std::nullopt;
    }
    const auto deck = FlashcardContent::parse(craftText);
    return deck ? std::optional<qint64>(deck->cards.size()) : std::nullopt;
}

std::optional<qint64> StudyCraft::studyItemCount(const Craft &craft) {
    return studyItemCount(craft.craftType(), craft.craftText());
}
