#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The backend's record of an uploaded recording. Only "id" is required; an
// optional member that is absent or null is nullopt; a member of the wrong
// JSON type fails the whole record.
struct UploadRecordingDTO {
    qint64 id = 0;
    std::optional<qint64> noteId;
    std::optional<QString> mimeType;
    std::optional<double> durationInSeconds;
    std::optional<qint64> sizeInBytes;
    std::optional<QString> recordingUrl;
    std::optional<QString> type;
    std::optional<QString> createdAt; // as sent, not parsed

    static UploadRecordingDTO fromJson(const QJsonValue &value);
};
