/*
 * Decodes the answer to a profile change. The value must be an object before its members are read,
 * each by key and type. A required member that is absent or of the wrong type throws, so a
 * half-filled struct never reaches the caller.
 */
#include "UpdateUserData.h"

#include "platform/json/Json.h"

UpdateUserData UpdateUserData::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QStringLiteral("data"));
    UpdateUserData data;
    data.userId = Json::required<qint64>(object, QStringLiteral("userId"));
    data.email = Json::required<QString>(object, QStringLiteral("email"));
    data.fullName = Json::required<QString>(object, QStringLiteral("fullName"));
    data.autoGenerateTitle = Json::required<bool>(object, QStringLiteral("autoGenerateTitle"));
    data.autoGenerateSummary = Json::required<bool>(object, QStringLiteral("autoGenerateSummary"));
    data.liveTranscriptionEnabled = Json::required<bool>(object, QStringLiteral("liveTranscriptionEnabled"));
    data.autoGenerateTasks = Json::required<bool>(object, QStringLiteral("autoGenerateTasks"));
    data.autoGenerateTags = Json::required<bool>(object, QStringLiteral("autoGenerateTags"));
    // Unlike the members above, an absent token is accepted and stays nullopt.
    data.notifyToken = Json::optional<QString>(object, QStringLiteral("notifyToken"));
    return data;
}
