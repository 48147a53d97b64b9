#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One answer option of a quiz question, identified by its id.
struct QuizOption {
    QString id;   // "id": compared with the question's correctOptionId
    QString text; // "text"

    static QuizOption fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const QuizOption &, const QuizOption &) = default;
};
