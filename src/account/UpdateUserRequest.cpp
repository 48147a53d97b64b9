/*
 * Converts a profile change to JSON and back. Both directions spell the same keys, so a key
 * renamed in one must be renamed in the other or a written request no longer decodes.
 */
#include "UpdateUserRequest.h"

#include "platform/json/Json.h"

QJsonObject UpdateUserRequest::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("fullName"), fullName);
    Json::put(object, QStringLiteral("autoGenerateTitle"), autoGenerateTitle);
    Json::put(object, QStringLiteral("autoGenerateSummary"), autoGenerateSummary);
    Json::put(object, QStringLiteral("liveTranscriptionEnabled"), liveTranscriptionEnabled);
    Json::put(object, QStringLiteral("autoGenerateTasks"), autoGenerateTasks);
    Json::put(object, QStringLiteral("autoGenerateTags"), autoGenerateTags);
    // With a token the object has seven keys; with nullopt it has the six above.
    Json::put(object, QStringLiteral("notifyToken"), notifyToken);
    return object;
}

UpdateUserRequest UpdateUserRequest::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    UpdateUserRequest request;
    // Members are read in this order, so when several are wrong the first one here decides the
    // error thrown.
    request.fullName = Json::required<QString>(object, QStringLiteral("fullName"));
    request.autoGenerateTitle = Json::required<bool>(object, QStringLiteral("autoGenerateTitle"));
    request.autoGenerateSummary = Json::required<bool>(object, QStringLiteral("autoGenerateSummary"));
    request.liveTranscriptionEnabled =
        Json::required<bool>(object, QStringLiteral("liveTranscriptionEnabled"));
    request.autoGenerateTasks = Json::required<bool>(object, QStringLiteral("autoGenerateTasks"));
    request.autoGenerateTags = Json::required<bool>(object, QStringLiteral("autoGenerateTags"));
    // Reads a left-out token as nullopt, so a request without one compares equal after a round
    // trip.
    request.notifyToken = Json::optional<QString>(object, QStringLiteral("notifyToken"));
    return request;
}
