/*
 * Appends one entry to `calls` for each call it gets and sends nothing, so a test reads back what
 * was asked and in which order. `start` also keeps its configuration, and a second `start`
 * replaces it.
 */
#include "platform/analytics/RecordingAnalyticsClient.h"

void RecordingAnalyticsClient::start(const AnalyticsClientConfiguration &startedWith) {
    configuration = startedWith;
    // The project key goes in the name slot, as `start` has no event or properties.
    calls.append({QStringLiteral("start"), startedWith.projectKey, std::nullopt});
}

void RecordingAnalyticsClient::registerSuperProperties(const QVariantMap &properties) {
    calls.append({QStringLiteral("register"), {}, properties});
}

void RecordingAnalyticsClient::identify(const QString &distinctId, const QVariantMap &userProperties) {
    calls.append({QStringLiteral("identify"), distinctId, userProperties});
}

void RecordingAnalyticsClient::reset() {
    calls.append({QStringLiteral("reset"), {}, std::nullopt});
}

void RecordingAnalyticsClient::capture(const QString &event, const std::optional<QVariantMap> &properties) {
    // The optional is stored as given, so absent properties stay distinct from an empty map.
    calls.append({QStringLiteral("capture"), event, properties});
}

void RecordingAnalyticsClient::screen(const QString &screenName,
                                      const std::optional<QVariantMap> &properties) {
    calls.append({QStringLiteral("screen"), screenName, properties});
}

void RecordingAnalyticsClient::captureError(const QString &message,
                                            const std::optional<QVariantMap> &properties) {
    calls.append({QStringLiteral("error"), message, properties});
}
