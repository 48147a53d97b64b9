#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One card of a flashcards craft, identified by its front text.
struct Flashcard {
    QString front; // "front"
    QString back;  // "back"

    static Flashcard fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const Flashcard &, const Flashcard &) = default;
};
