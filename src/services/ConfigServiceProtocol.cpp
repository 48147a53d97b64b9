/*
 * Turns the text settings of the cached configuration into switches, links and numbers. Each
 * getter reads its field through value(), which calls the virtual cachedConfig(), so any
 * implementation gets the same interpretation. Nothing is kept between calls, so a newly fetched
 * configuration takes effect at the next call. A missing configuration and a missing key look the
 * same to the getters, and each applies its own fallback.
 */
#include "services/ConfigServiceProtocol.h"

#include "platform/core/WebAddress.h"
#include "services/NumberText.h"

#include <cmath>

namespace {

// A link the app may open: https, or http to this computer (tests).
std::optional<QUrl> parseURL(const QString &text) {
    // Strict mode makes malformed text an invalid URL instead of having Qt repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !WebAddress::isAllowedRemote(url)) {
        return std::nullopt;
    }
    return url;
}

// Only the value is lowercased, so the second argument must already be in lower case or nothing
// will match. An absent value matches nothing.
bool isText(const std::optional<QString> &value, QLatin1String lowercased) {
    return value && value->toLower() == lowercased;
}

// A switch that only an explicit "false" turns off.
bool onUnlessFalse(const std::optional<QString> &value) {
    // An absent value, an empty text and "0" all leave the switch on.
    return !isText(value, QLatin1String("false"));
}

} // namespace

// The pointer to member selects the field, so one function serves all the getters. It works on its
// own copy of the configuration, which a concurrent replacement cannot change.
std::optional<QString> ConfigServiceProtocol::value(std::optional<QString> ConfigList::*field) const {
    const std::optional<ConfigList> config = cachedConfig();
    if (!config) {
        return std::nullopt;
    }
    return (*config).*field;
}

bool ConfigServiceProtocol::isMaintenanceEnabled() const {
    const auto text = value(&ConfigList::appMaintenanceEnabled);
    // Comparing an absent optional with a text gives false, so maintenance stays off until a
    // configuration says otherwise.
    return text == QStringLiteral("1") || isText(text, QLatin1String("true"));
}

std::optional<QString> ConfigServiceProtocol::maintenanceMessage() const {
    return value(&ConfigList::appMaintenanceMessage);
}

std::optional<QString> ConfigServiceProtocol::macAppUpdateForceVersion() const {
    return value(&ConfigList::macAppUpdateForceVersion);
}

std::optional<QString> ConfigServiceProtocol::supportEmail() const {
    return value(&ConfigList::appSupportEmail);
}

std::optional<QUrl> ConfigServiceProtocol::termsURL() const {
    const auto text = value(&ConfigList::urlTerms);
    return text ? parseURL(*text) : std::nullopt;
}

std::optional<QUrl> ConfigServiceProtocol::privacyURL() const {
    const auto text = value(&ConfigList::urlPrivacy);
    return text ? parseURL(*text) : std::nullopt;
}

std::optional<QUrl> ConfigServiceProtocol::discordURL() const {
    const auto text = value(&ConfigList::discordUrl);
    if (!text) {
        return std::nullopt;
    }
    // A bare address ("discord.gg/x") is taken as https; one with a scheme
    // must pass as it is.
    if (!QUrl(*text).scheme().isEmpty()) {
        return parseURL(*text);
    }
    return parseURL(QStringLiteral("https://") + *text);
}

bool ConfigServiceProtocol::isLiveTranscriptionEnabled() const {
    return onUnlessFalse(value(&ConfigList::liveTranscriptionEnabled));
}

std::optional<qint64> ConfigServiceProtocol::maxRecordingDuration() const {
    const auto text = value(&ConfigList::maxRecordingDuration);
    // Zero and negative numbers are passed on as parsed; no range is applied here.
    return text ? NumberText::parseInteger(*text) : std::nullopt;
}

std::optional<QString> ConfigServiceProtocol::appReviewVersion() const {
    return value(&ConfigList::appReviewVersion);
}

bool ConfigServiceProtocol::isAskAIEnabled() const {
    return onUnlessFalse(value(&ConfigList::askAiEnabled));
}

bool ConfigServiceProtocol::isTagsEnabled() const {
    return onUnlessFalse(value(&ConfigList::tagsEnabled));
}

qint64 ConfigServiceProtocol::maxRecordingFileSizeInMB() const {
    const auto text = value(&ConfigList::maxRecordingFileSizeInMB);
    if (!text) {
        return defaultMaxRecordingFileSizeInMB;
    }
    // "250" gives 250 here. "0" and "-5" fail the test, fail the decimal test below too, and end
    // at the default of 100.
    if (const auto whole = NumberText::parseInteger(*text); whole && *whole > 0) {
        // The cap is 2^43 - 1, so a caller can multiply the result by 2^20 without overflowing.
        return std::min(*whole, largestMaxRecordingFileSizeInMB);
    }
    // NaN fails the comparison and falls through to the default.
    if (const auto number = NumberText::parseDouble(*text); number && *number > 0) {
        // Compared before converting: a double past the 64-bit range (or
        // infinity) has no integer value to truncate to.
        if (*number >= double(largestMaxRecordingFileSizeInMB)) {
            return largestMaxRecordingFileSizeInMB;
        }
        // "12.9" gives 12. The value is below the cap at this point, so the conversion is in
        // range.
        return qint64(std::trunc(*number));
    }
    return defaultMaxRecordingFileSizeInMB;
}

bool ConfigServiceProtocol::isHomeAskAIEnabled() const {
    // Unlike the other feature switches, this one is off while no configuration or key is present.
    return isText(value(&ConfigList::homeAskAiEnabled), QLatin1String("true"));
}
