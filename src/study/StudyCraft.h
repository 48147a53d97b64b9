#pragma once

#include <QObject>
#include <QString>
#include <optional>

class Craft;

// Whether a craft can be studied, and as what: its type decides ("quiz",
// "flashcard(s)" in any letter case), else a text that begins with a brace
// and parses as a quiz, then as a deck.
class StudyCraft {
    Q_GADGET
public:
    enum class Kind { Quiz, Flashcards };
    Q_ENUM(Kind)

    static std::optional<Kind> studyKind(const QString &craftType, const QString &craftText);
    static std::optional<Kind> studyKind(const Craft &craft);
    // Questions of a quiz or cards of a deck in the text; none when the kind
    // is none or the text does not parse.
    static std::optional<qint64> studyItemCount(const QString &craftType, const QString &craftText);
    static std::optional<qint64> studyItemCount(const Craft &craft);
};
