#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The "data" of the "PATCH" "users/me" answer; all but `notifyToken` required.
struct UpdateUserData {
    qint64 userId = 0;
    QString email;
    QString fullName;
    bool autoGenerateTitle = false;
    bool autoGenerateSummary = false;
    bool liveTranscriptionEnabled = false;
    bool autoGenerateTasks = false;
    bool autoGenerateTags = false;
    std::optional<QString> notifyToken;

    // Throws JsonError on the first member that does not fit.
    static UpdateUserData fromJson(const QJsonValue &value);
};
