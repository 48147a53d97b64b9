#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The body of "PATCH" "users/me". `notifyToken` is left out when absent.
struct UpdateUserRequest {
    QString fullName;
    bool autoGenerateTitle = false;
    bool autoGenerateSummary = false;
    bool liveTranscriptionEnabled = false;
    bool autoGenerateTasks = false;
    bool autoGenerateTags = false;
    std::optional<QString> notifyToken; // the push device token

    QJsonObject toJson() const;
    // Throws JsonError on the first member that does not fit.
    static UpdateUserRequest fromJson(const QJsonValue &value);

    bool operator==(const UpdateUserRequest &) const = default;
};
