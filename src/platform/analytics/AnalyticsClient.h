#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// How the product-analytics client is started.
struct AnalyticsClientConfiguration {
    QString projectKey;
    QUrl ingestionAddress;
    bool captureApplicationLifecycleEvents = true;
    bool captureScreenViews = false;
    // Errors that end the process (an uncaught exception, a fatal Qt
    // message) are kept in `uncaughtErrorFile` and sent at the next start;
    // with an empty file name they are not captured.
    bool captureErrors = true;
    QString uncaughtErrorFile;
};

// A product-analytics client: events, screens and errors tied to an identity,
// with super-properties added to every event. Sending happens in the background
// and never reports back; undeliverable events are the client's concern.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    virtual void start(const AnalyticsClientConfiguration &configuration) = 0;
    virtual void registerSuperProperties(const QVariantMap &properties) = 0;
    virtual void identify(const QString &distinctId, const QVariantMap &userProperties) = 0;
    virtual void reset() = 0;
    // Absent properties are sent as no map at all, not as an empty one.
    virtual void capture(const QString &event, const std::optional<QVariantMap> &properties) = 0;
    virtual void screen(const QString &screenName, const std::optional<QVariantMap> &properties) = 0;
    virtual void captureError(const QString &message, const std::optional<QVariantMap> &properties) = 0;
};
