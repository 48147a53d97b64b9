/*
 * Decodes one dictation from JSON, with nested decoders for its recording and provider. Members
 * are read in turn into a local object and a failure leaves by exception, so no half-filled
 * dictation reaches the caller.
 */
#include "DictationResponse.h"

#include "backend/JsonRecord.h"

DictationResponse::Recording DictationResponse::Recording::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    // Both members are required once the record exists: {"id": 5} fails for want of "uri" and does
    // not give an empty one.
    return {Json::required<qint64>(object, QStringLiteral("id")),
            Json::required<QString>(object, QStringLiteral("uri"))};
}

DictationResponse::Provider DictationResponse::Provider::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    return {Json::required<qint64>(object, QStringLiteral("id")),
            Json::required<QString>(object, QStringLiteral("slug"))};
}

DictationResponse DictationResponse::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    DictationResponse d;
    d.id = Json::required<qint64>(object, QStringLiteral("id"));
    d.status = Json::required<QString>(object, QStringLiteral("status"));
    d.text = Json::optional<QString>(object, QStringLiteral("text"));
    d.cleanedText = Json::optional<QString>(object, QStringLiteral("cleanedText"));
    d.smartFormattingApplied = Json::required<bool>(object, QStringLiteral("smartFormattingApplied"));
    d.language = Json::optional<QString>(object, QStringLiteral("language"));
    d.durationInSeconds = Json::required<double>(object, QStringLiteral("durationInSeconds"));
    // A missing count stays nullopt, distinct from a count of 0.
    d.totalWordsCount = Json::optional<qint64>(object, QStringLiteral("totalWordsCount"));
    // These two go through JsonRecord: absent or null gives nullopt, but a broken record fails the
    // whole dictation, under a joined key such as "recording.uri".
    d.recording = JsonRecord::optional(object, QStringLiteral("recording"), &Recording::fromJson);
    d.provider = JsonRecord::optional(object, QStringLiteral("provider"), &Provider::fromJson);
    d.transcriptionCreditsUsed = Json::optional<double>(object, QStringLiteral("transcriptionCreditsUsed"));
    // Kept as the text that was sent; nothing here parses it as a date.
    d.createdAt = Json::required<QString>(object, QStringLiteral("createdAt"));
    d.destinationApp = Json::optional<QString>(object, QStringLiteral("destinationApp"));
    d.destinationBundleId = Json::optional<QString>(object, QStringLiteral("destinationBundleId"));
    d.destinationDomain = Json::optional<QString>(object, QStringLiteral("destinationDomain"));
    return d;
}
