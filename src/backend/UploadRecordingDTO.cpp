/*
 * Decodes one recording object member by member into a plain value.
 */
#include "UploadRecordingDTO.h"

#include "platform/json/Json.h"

UploadRecordingDTO UploadRecordingDTO::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QString());
    // Filled locally and returned only after the last member is read, so a failure midway hands
    // the caller no half-filled record. An object with just "id": 7 gives id 7 and nullopt
    // everywhere else.
    UploadRecordingDTO record;
    record.id = Json::required<qint64>(object, QStringLiteral("id"));
    record.noteId = Json::optional<qint64>(object, QStringLiteral("noteId"));
    record.mimeType = Json::optional<QString>(object, QStringLiteral("mimeType"));
    record.durationInSeconds = Json::optional<double>(object, QStringLiteral("durationInSeconds"));
    record.sizeInBytes = Json::optional<qint64>(object, QStringLiteral("sizeInBytes"));
    record.recordingUrl = Json::optional<QString>(object, QStringLiteral("recordingUrl"));
    record.type = Json::optional<QString>(object, QStringLiteral("type"));
    record.createdAt = Json::optional<QString>(object, QStringLiteral("createdAt"));
    return record;
}
