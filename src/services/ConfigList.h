#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The client settings the backend publishes under "config/list", every value
// a text. Also the shape of the copy cached under "app_config_data".
//
// Reading: a missing or null key is absent, a value that is not a string fails
// the whole record (JsonError), unknown keys are ignored. Writing: only the
// present values.
struct ConfigList {
    std::optional<QString> appSupportEmail;
    std::optional<QString> appUpdateForceVersion;
    std::optional<QString> appMaintenanceEnabled;
    std::optional<QString> appMaintenanceMessage;
    std::optional<QString> urlTerms;
    std::optional<QString> urlPrivacy;
    std::optional<QString> appUpdateNormalVersion;
    std::optional<QString> latestTestflightAppVersion;
    std::optional<QString> discordUrl;
    std::optional<QString> liveTranscriptionEnabled;
    std::optional<QString> maxRecordingDuration;
    std::optional<QString> appReviewVersion;
    std::optional<QString> askAiEnabled;
    std::optional<QString> tagsEnabled;
    std::optional<QString> maxRecordingFileSizeInMB;
    std::optional<QString> macAppUpdateForceVersion;
    std::optional<QString> macAppUpdateNormalVersion;
    std::optional<QString> homeAskAiEnabled;

    static ConfigList fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    bool operator==(const ConfigList &) const = default;
};
