/*
 * Decodes the user's profile and writes it back in a stable byte form. Bytes from elsewhere go
 * through parsing, fromJson(), toJson() and compact encoding, so differences in spacing or key
 * order disappear. The decoder and encoder must keep the same eight keys.
 */
#include "UserDetailsData.h"

#include "platform/json/Json.h"
#include "platform/json/JsonError.h"

UserDetailsData UserDetailsData::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QStringLiteral("data"));
    UserDetailsData data;
    data.userId = Json::required<qint64>(object, QStringLiteral("userId"));
    data.fullName = Json::required<QString>(object, QStringLiteral("fullName"));
    data.email = Json::required<QString>(object, QStringLiteral("email"));
    data.autoGenerateTitle = Json::required<bool>(object, QStringLiteral("autoGenerateTitle"));
    data.autoGenerateSummary = Json::required<bool>(object, QStringLiteral("autoGenerateSummary"));
    data.liveTranscriptionEnabled = Json::required<bool>(object, QStringLiteral("liveTranscriptionEnabled"));
    data.autoGenerateTasks = Json::required<bool>(object, QStringLiteral("autoGenerateTasks"));
    data.autoGenerateTags = Json::required<bool>(object, QStringLiteral("autoGenerateTags"));
    return data;
}

QJsonObject UserDetailsData::toJson() const {
    QJsonObject object;
    Json::put(object, QStringLiteral("userId"), userId);
    Json::put(object, QStringLiteral("fullName"), fullName);
    Json::put(object, QStringLiteral("email"), email);
    Json::put(object, QStringLiteral("autoGenerateTitle"), autoGenerateTitle);
    Json::put(object, QStringLiteral("autoGenerateSummary"), autoGenerateSummary);
    Json::put(object, QStringLiteral("liveTranscriptionEnabled"), liveTranscriptionEnabled);
    Json::put(object, QStringLiteral("autoGenerateTasks"), autoGenerateTasks);
    Json::put(object, QStringLiteral("autoGenerateTags"), autoGenerateTags);
    return object;
}

// The order of the puts in toJson() has no effect here: "autoGenerateSummary" comes first and
// "userId" last, although userId is put first.
QByteArray UserDetailsData::encodedSorted() const {
    // A JSON object keeps its keys sorted, so the compact form is in key order.
    return Json::compact(toJson());
}

// Unknown members are dropped on the way, because toJson() writes only the fields of the struct.
std::optional<QByteArray> UserDetailsData::reencodedSorted(const QByteArray &bytes) {
    try {
        return fromJson(Json::parseValue(bytes)).encodedSorted();
    } catch (const JsonError &) {
        // Only JsonError means undecodable bytes; an exception of another type passes on to the
        // caller.
        return std::nullopt;
    }
}
