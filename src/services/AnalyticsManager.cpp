/*
 * Passes identity, events, screens and errors on to an analytics client, with each operation first
 * testing the project key through enabled(). setup() has to come first, because it alone starts
 * the client; the other methods check the key but not whether the client was started. The manager
 * keeps no user or event state, only the key, the address and a shared pointer to the client.
 */
#include "services/AnalyticsManager.h"

#include "platform/analytics/HttpAnalyticsClient.h"
#include "platform/core/AppError.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QDir>

namespace {

const QString kEmoji = QStringLiteral("📊");
const QString kTag = QStringLiteral("AnalyticsManager");

} // namespace

// The client is injected, so another AnalyticsClient can stand in for the HTTP one that shared()
// uses. The key is stored as given and judged anew on each operation.
AnalyticsManager::AnalyticsManager(QString projectKey, QUrl ingestionAddress,
                                   std::shared_ptr<AnalyticsClient> client)
    : m_projectKey(std::move(projectKey)), m_ingestionAddress(std::move(ingestionAddress)),
      m_client(std::move(client)) {}

// The function-local static is built on the first call, and the language makes that initialization
// thread-safe. Building it does not start the client; setup() does.
AnalyticsManager &AnalyticsManager::shared() {
    static AnalyticsManager instance(QStringLiteral(CORVANE_ANALYTICS_KEY),
                                     QUrl(QStringLiteral(CORVANE_ANALYTICS_HOST)),
                                     std::make_shared<HttpAnalyticsClient>());
    return instance;
}

// Trimming makes a key of blanks alone, such as "   ", count as not set.
bool AnalyticsManager::isProjectKeySet(const QString &projectKey) {
    return !projectKey.trimmed().isEmpty() && projectKey != kPlaceholderKey;
}

QVariantMap AnalyticsManager::superProperties() {
    return {
        {QStringLiteral("environment"), QStringLiteral("production")},
        {QStringLiteral("platform"), QStringLiteral("Mac")},
        {QStringLiteral("is_mac"), true},
        {QStringLiteral("is_ipad"), false},
        {QStringLiteral("is_simulator"), false},
    };
}

QString AnalyticsManager::uncaughtErrorFile() {
    return QDir(Paths::productDataDir()).filePath(QStringLiteral("uncaught-error.json"));
}

void AnalyticsManager::setup() {
    if (!enabled()) {
        Log::tagged(QStringLiteral("⚠️"), kTag,
                    QStringLiteral("Project key is not set; analytics set-up skipped."));
        return;
    }
    AnalyticsClientConfiguration configuration;
    configuration.projectKey = m_projectKey;
    configuration.ingestionAddress = m_ingestionAddress;
    configuration.captureApplicationLifecycleEvents = true;
    configuration.captureScreenViews = false;
    configuration.captureErrors = true;
    configuration.uncaughtErrorFile = uncaughtErrorFile();
    // The client is started with its full configuration before the super-properties are registered
    // on it.
    m_client->start(configuration);
    m_client->registerSuperProperties(superProperties());
    Log::tagged(kEmoji, kTag, QStringLiteral("Analytics client configured."));
}

void AnalyticsManager::identify(const QString &distinctId, const std::optional<QString> &email,
                                const std::optional<QString> &name,
                                const std::optional<QVariantMap> &properties) {
    if (!enabled()) {
        return;
    }
    // Works on a copy, so the caller's map stays as it was. The inserts below replace an equal
    // key: properties with "name" set to "A" and a name argument "B" send "B", while an empty or
    // absent argument leaves "A" in place.
    QVariantMap userProperties = properties.value_or(QVariantMap{});
    if (email && !email->isEmpty()) {
        userProperties.insert(QStringLiteral("email"), *email);
    }
    if (name && !name->isEmpty()) {
        userProperties.insert(QStringLiteral("name"), *name);
    }
    m_client->identify(distinctId, userProperties);
    Log::tagged(kEmoji, kTag, QStringLiteral("Identified user: ") + distinctId);
}

void AnalyticsManager::reset() {
    if (!enabled()) {
        return;
    }
    m_client->reset();
    Log::tagged(kEmoji, kTag, QStringLiteral("Reset user identity."));
}

void AnalyticsManager::track(const AnalyticsEvent &event) {
    if (!enabled()) {
        return;
    }
    m_client->capture(event.name(), event.properties());
}

void AnalyticsManager::screen(const QString &screenName, const std::optional<QVariantMap> &properties) {
    if (!enabled()) {
        return;
    }
    m_client->screen(screenName, properties);
}

void AnalyticsManager::captureError(const std::exception &error,
                                    const std::optional<QVariantMap> &properties) {
    if (!enabled()) {
        return;
    }
    // The cast yields null for exceptions of other types, which then fall back to what(), read as
    // UTF-8. An AppError supplies its localized description instead.
    const auto *appError = dynamic_cast<const AppError *>(&error);
    const QString message = appError ? appError->localizedDescription() : QString::fromUtf8(error.what());
    m_client->captureError(message, properties);
}
