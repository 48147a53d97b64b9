#pragma once

#include "platform/analytics/AnalyticsClient.h"

#include <QNetworkAccessManager>
#include <QObject>

// Sends each call as one JSON POST to "<ingestion address>/capture/":
// { "api_key", "event", "distinct_id", "timestamp", "properties" }. Identify is
// the event "$identify" with the user's properties under "$set", screens are
// "$screen" with "$screen_name", errors "$exception" with "$exception_message".
// An anonymous id stands in until identify() and again after reset(). With
// lifecycle capture on it also sends "Application Opened", "Application Became
// Active" and "Application Backgrounded". With error capture on, an error that
// ended the previous run is sent as "$exception" (level "fatal", not handled)
// once the start-up's calls (super-properties, identify) are made, and the
// handlers that keep the next one are installed. Failed sends are dropped.
class HttpAnalyticsClient : public QObject, public AnalyticsClient {
    Q_OBJECT
public:
    explicit HttpAnalyticsClient(QObject *parent = nullptr);

    void start(const AnalyticsClientConfiguration &configuration) override;
    void registerSuperProperties(const QVariantMap &properties) override;
    void identify(const QString &distinctId, const QVariantMap &userProperties) override;
    void reset() override;
    void capture(const QString &event, const std::optional<QVariantMap> &properties) override;
    void screen(const QString &screenName, const std::optional<QVariantMap> &properties) override;
    void captureError(const QString &message, const std::optional<QVariantMap> &properties) override;

private:
    void send(const QString &event, const std::optional<QVariantMap> &properties,
              const QVariantMap &extra = {});

    QNetworkAccessManager m_network;
    AnalyticsClientConfiguration m_configuration;
    QVariantMap m_superProperties;
    QString m_distinctId;
    bool m_started = false;
};
