#pragma once

#include "platform/analytics/AnalyticsClient.h"
#include "services/AnalyticsEvent.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <exception>
#include <memory>
#include <optional>

// The app's one way to the product-analytics service. Without a project key
// (empty, or the placeholder of the build configuration) every operation does
// nothing, so builds without a key send nothing. Used from the main thread.
class AnalyticsManager {
public:
    // What the build configuration holds until a real key is entered.
    static inline const QString kPlaceholderKey = QStringLiteral("YOUR_ANALYTICS_PROJECT_KEY");

    AnalyticsManager(QString projectKey, QUrl ingestionAddress, std::shared_ptr<AnalyticsClient> client);

    // Over the key and ingestion address of the build settings.
    static AnalyticsManager &shared();
    static bool isProjectKeySet(const QString &projectKey);

    // Starts the client and registers the super-properties; once, at launch.
    void setup();
    // Ties later events to the user; a non-empty e-mail and name become "email" and "name".
    void identify(const QString &distinctId, const std::optional<QString> &email = std::nullopt,
                  const std::optional<QString> &name = std::nullopt,
                  const std::optional<QVariantMap> &properties = std::nullopt);
    void reset();
    void track(const AnalyticsEvent &event);
    void screen(const QString &screenName, const std::optional<QVariantMap> &properties = std::nullopt);
    void captureError(const std::exception &error,
                      const std::optional<QVariantMap> &properties = std::nullopt);

    // Sent with every event.
    static QVariantMap superProperties();
    // Where an error that ends the process waits for the next start.
    static QString uncaughtErrorFile();

private:
    bool enabled() const { return isProjectKeySet(m_projectKey); }

    QString m_projectKey;
    QUrl m_ingestionAddress;
    std::shared_ptr<AnalyticsClient> m_client;
};
