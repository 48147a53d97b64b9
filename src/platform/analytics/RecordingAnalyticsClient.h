#pragma once

#include "platform/analytics/AnalyticsClient.h"

#include <QList>

// In-memory analytics client for tests: records every call in order.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    struct Call {
        QString operation; // "start", "register", "identify", "reset", "capture", "screen", "error"
        QString name;      // event, screen name, distinct id or error message
        std::optional<QVariantMap> properties;
    };

    void start(const AnalyticsClientConfiguration &configuration) override;
    void registerSuperProperties(const QVariantMap &properties) override;
    void identify(const QString &distinctId, const QVariantMap &userProperties) override;
    void reset() override;
    void capture(const QString &event, const std::optional<QVariantMap> &properties) override;
    void screen(const QString &screenName, const std::optional<QVariantMap> &properties) override;
    void captureError(const QString &message, const std::optional<QVariantMap> &properties) override;

    QList<Call> calls;
    std::optional<AnalyticsClientConfiguration> configuration;
};
