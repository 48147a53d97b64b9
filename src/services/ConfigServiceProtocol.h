#pragma once

#include "backend/APIResponse.h"
#include "backend/RequestContext.h"
#include "services/ConfigList.h"
#include "services/ConfigResponseData.h"

#include <QCoroTask>
#include <QUrl>
#include <limits>

// The remote configuration as the app reads it. An implementation fetches the
// configuration and hands out the copy in force; the typed answers below are
// computed from one read of that copy and never fail.
class ConfigServiceProtocol {
public:
    virtual ~ConfigServiceProtocol() = default;

    // Fetches "config/list"; a successful answer with data becomes the copy in force.
    virtual QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext context = {}) = 0;
    // The configuration in force, if any.
    virtual std::optional<ConfigList> cachedConfig() const = 0;

    // Fallback of maxRecordingFileSizeInMB.
    static constexpr qint64 defaultMaxRecordingFileSizeInMB = 100;
    // The largest size answered: its byte count (MB × 2^20) still fits 64 bits.
    static constexpr qint64 largestMaxRecordingFileSizeInMB = std::numeric_limits<qint64>::max() >> 20;

    // "app_maintenance_enabled" is "1" or, ignoring case, "true". Else false.
    bool isMaintenanceEnabled() const;
    // "app_maintenance_message" as given.
    std::optional<QString> maintenanceMessage() const;
    // "mac_app_update_force_version" as given.
    std::optional<QString> macAppUpdateForceVersion() const;
    // "app_support_email" as given.
    std::optional<QString> supportEmail() const;
    // Links are https (or http to loopback, for tests); anything else, or
    // text that does not parse, is absent.
    // "url_terms" as a URL.
    std::optional<QUrl> termsURL() const;
    // "url_privacy" as a URL.
    std::optional<QUrl> privacyURL() const;
    // "discord_url" as a URL, with "https://" put in front when it has no
    // scheme.
    std::optional<QUrl> discordURL() const;
    // "live_transcription_enabled": false only for "false" in any case.
    bool isLiveTranscriptionEnabled() const;
    // "max_recording_duration" in minutes as a strict 64-bit integer; absent
    // when it does not parse. Callers treat absent or below 1 as no limit.
    std::optional<qint64> maxRecordingDuration() const;
    // "app_review_version" as given.
    std::optional<QString> appReviewVersion() const;
    // "ask_ai_enabled": false only for "false" in any case.
    bool isAskAIEnabled() const;
    // "tags_enabled": false only for "false" in any case.
    bool isTagsEnabled() const;
    // "max_recording_file_size_in_mb": a strict integer above 0; else a
    // decimal number above 0, truncated (0.5 gives 0); else 100. Sizes past
    // largestMaxRecordingFileSizeInMB, infinity included, give that largest size.
    qint64 maxRecordingFileSizeInMB() const;
    // "home_ask_ai_enabled": true only for "true" in any case.
    bool isHomeAskAIEnabled() const;

private:
    std::optional<QString> value(std::optional<QString> ConfigList::*field) const;
};
