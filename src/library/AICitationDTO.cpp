/*
 * Converts a cited note between JSON and its struct. A change to a key has to be made in both
 * directions, because AIMessage::citations reads stored text through this same fromJson.
 */
#include "library/AICitationDTO.h"

#include "platform/json/Json.h"

AICitationDTO AICitationDTO::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    AICitationDTO citation;
    // Each read throws instead of leaving a default, so no half-filled citation is returned.
    citation.noteId = Json::required<qint64>(object, QStringLiteral("noteId"));
    citation.title = Json::required<QString>(object, QStringLiteral("title"));
    citation.relevance = Json::required<double>(object, QStringLiteral("relevance"));
    return citation;
}

QJsonObject AICitationDTO::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("noteId"), noteId);
    Json::put(object, QStringLiteral("title"), title);
    Json::put(object, QStringLiteral("relevance"), relevance);
    return object;
}
