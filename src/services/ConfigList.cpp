/*
 * Converts a ConfigList to and from JSON by walking one table that pairs each struct member with
 * its key. Both directions use the same table, so a written record reads back equal. A member left
 * out of the table would be neither read nor written, with no compile error.
 */
#include "services/ConfigList.h"

#include "platform/json/Json.h"

#include <array>

namespace {

// Holds a pointer to member, which lets the loops reach a field of whichever ConfigList they are
// given. The array size below must match its entries: too small fails to compile, too large leaves
// entries with null pointers that the loops would use.
struct Field {
    std::optional<QString> ConfigList::*member;
    const char *key;
};

// In record order; the keys are those of the wire and of the cached copy.
constexpr std::array<Field, 18> kFields = {{
    {&ConfigList::appSupportEmail, "app_support_email"},
    {&ConfigList::appUpdateForceVersion, "app_update_force_version"},
    {&ConfigList::appMaintenanceEnabled, "app_maintenance_enabled"},
    {&ConfigList::appMaintenanceMessage, "app_maintenance_message"},
    {&ConfigList::urlTerms, "url_terms"},
    {&ConfigList::urlPrivacy, "url_privacy"},
    {&ConfigList::appUpdateNormalVersion, "app_update_normal_version"},
    {&ConfigList::latestTestflightAppVersion, "latest_testflight_app_version"},
    {&ConfigList::discordUrl, "discord_url"},
    {&ConfigList::liveTranscriptionEnabled, "live_transcription_enabled"},
    {&ConfigList::maxRecordingDuration, "max_recording_duration"},
    {&ConfigList::appReviewVersion, "app_review_version"},
    {&ConfigList::askAiEnabled, "ask_ai_enabled"},
    {&ConfigList::tagsEnabled, "tags_enabled"},
    {&ConfigList::maxRecordingFileSizeInMB, "max_recording_file_size_in_mb"},
    {&ConfigList::macAppUpdateForceVersion, "mac_app_update_force_version"},
    {&ConfigList::macAppUpdateNormalVersion, "mac_app_update_normal_version"},
    {&ConfigList::homeAskAiEnabled, "home_ask_ai_enabled"},
}};

} // namespace

ConfigList ConfigList::fromJson(const QJsonValue &value) {
    const QJsonObject object = Json::as<QJsonObject>(value, QStringLiteral("config_list"));
    ConfigList config;
    for (const Field &field : kFields) {
        // For {"tags_enabled": "false"} this sets tagsEnabled to the text "false" and leaves the
        // other members absent.
        config.*field.member = Json::optional<QString>(object, QLatin1String(field.key));
    }
    return config;
}

QJsonObject ConfigList::toJson() const {
    QJsonObject object;
    for (const Field &field : kFields) {
        Json::put(object, QLatin1String(field.key), this->*field.member);
    }
    return object;
}
