#pragma once

#include "study/QuizOption.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One question of a quiz, identified by its text. The correct id is not
// checked against the options.
struct QuizQuestion {
    QString question;                   // "question"
    QList<QuizOption> options;          // "options", in display order
    QString correctOptionId;            // "correctOptionId"
    std::optional<QString> explanation; // "explanation"

    static QuizQuestion fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const QuizQuestion &, const QuizQuestion &) = default;
};
