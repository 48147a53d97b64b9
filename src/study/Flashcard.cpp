/*
 * Reads one card from a JSON object and writes it back.
 */
#include "study/Flashcard.h"

#include "platform/json/Json.h"

Flashcard Flashcard::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    // Filled by position: swapping the two fields in the struct would silently swap the card's
    // sides.
    return {Json::required<QString>(object, QStringLiteral("front")),
            Json::required<QString>(object, QStringLiteral("back"))};
}

QJsonObject Flashcard::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("front"), front);
    Json::put(object, QStringLiteral("back"), back);
    return object;
}
