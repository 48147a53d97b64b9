#pragma once

#include "study/QuizQuestion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The text of a quiz craft: {"questions": [...]}.
struct QuizContent {
    QList<QuizQuestion> questions; // "questions", in quiz order

    // The quiz in a craft's text, taken as it is (no trimming, no code-fence
    // removal); nothing when it does not decode or has no questions.
    static std::optional<QuizContent> parse(const QString &text);
    QByteArray toJson() const;

    friend bool operator==(const QuizContent &, const QuizContent &) = default;
};
