/*
 * Sends analytics events as JSON, one HTTP POST per event. The public calls build on send(), which
 * adds the current identity and the super-properties and drops the event if start() has not run or
 * the address is invalid. start() also reports an error kept from an earlier run and follows the
 * application's state. Replies are discarded without being read, so callers learn nothing about
 * delivery.
 */
#include "platform/analytics/HttpAnalyticsClient.h"

#include "platform/analytics/UncaughtErrorRecorder.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUuid>

namespace {

QString anonymousId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

HttpAnalyticsClient::HttpAnalyticsClient(QObject *parent) : QObject(parent), m_distinctId(anonymousId()) {}

void HttpAnalyticsClient::start(const AnalyticsClientConfiguration &configuration) {
    // A second start is ignored along with its configuration, so the state signal is not connected
    // twice.
    if (m_started) {
        return;
    }
    m_started = true;
    m_configuration = configuration;
    if (configuration.captureErrors && !configuration.uncaughtErrorFile.isEmpty()) {
        // The kept error is taken before the recorder is installed on the same file. Sending it is
        // queued until the event loop runs, so an identity or super-properties set right after
        // start() are still included; if this client is destroyed first, the call is dropped.
        if (const auto error = UncaughtErrorRecorder::take(configuration.uncaughtErrorFile)) {
            QMetaObject::invokeMethod(
                this,
                [this, error = *error] {
                    send(QStringLiteral("$exception"), std::nullopt,
                         {{QStringLiteral("$exception_type"), error.type},
                          {QStringLiteral("$exception_message"), error.message},
                          {QStringLiteral("$exception_level"), QStringLiteral("fatal")},
                          {QStringLiteral("$exception_handled"), false}});
                },
                Qt::QueuedConnection);
        }
        UncaughtErrorRecorder::install(configuration.uncaughtErrorFile);
    }
    if (!configuration.captureApplicationLifecycleEvents) {
        return;
    }
    send(QStringLiteral("Application Opened"), std::nullopt);
    // Only a GUI application has state changes to follow; with a plain QCoreApplication the cast
    // gives null and no further lifecycle events are sent.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                send(QStringLiteral("Application Became Active"), std::nullopt);
            } else if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden) {
                send(QStringLiteral("Application Backgrounded"), std::nullopt);
            }
        });
    }
}

// Merges into the existing map: a key registered again takes the new value, and the others stay.
void HttpAnalyticsClient::registerSuperProperties(const QVariantMap &properties) {
    m_superProperties.insert(properties);
}

void HttpAnalyticsClient::identify(const QString &distinctId, const QVariantMap &userProperties) {
    // The old id is saved before it is replaced, because send() already uses the new one. The
    // event thus carries both, which lets the server link them.
    const QString anonymous = m_distinctId;
    m_distinctId = distinctId;
    send(QStringLiteral("$identify"), std::nullopt,
         {{QStringLiteral("$set"), userProperties}, {QStringLiteral("$anon_distinct_id"), anonymous}});
}

// Later events go out under a new random id; no event is sent for the change itself.
void HttpAnalyticsClient::reset() {
    m_distinctId = anonymousId();
}

void HttpAnalyticsClient::capture(const QString &event, const std::optional<QVariantMap> &properties) {
    send(event, properties);
}

void HttpAnalyticsClient::screen(const QString &screenName, const std::optional<QVariantMap> &properties) {
    send(QStringLiteral("$screen"), properties, {{QStringLiteral("$screen_name"), screenName}});
}

void HttpAnalyticsClient::captureError(const QString &message, const std::optional<QVariantMap> &properties) {
    send(QStringLiteral("$exception"), properties, {{QStringLiteral("$exception_message"), message}});
}

void HttpAnalyticsClient::send(const QString &event, const std::optional<QVariantMap> &properties,
                               const QVariantMap &extra) {
    if (!m_started || !m_configuration.ingestionAddress.isValid()) {
        return;
    }
    // Later inserts win: properties override super-properties, and extra overrides both. A
    // caller's own "$screen_name" is therefore replaced by the name given to screen().
    QVariantMap all = m_superProperties;
    if (properties) {
        all.insert(*properties);
    }
    all.insert(extra);
    const QJsonObject body{
        {QStringLiteral("api_key"), m_configuration.projectKey},
        {QStringLiteral("event"), event},
        {QStringLiteral("distinct_id"), m_distinctId},
        {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("properties"), QJsonObject::fromVariantMap(all)},
    };
    QUrl url = m_configuration.ingestionAddress;
    // Avoids a double slash and keeps any base path: "/x" and "/x/" both become "/x/capture/", and
    // an empty path becomes "/capture/".
    url.setPath(url.path().endsWith(QLatin1Char('/')) ? url.path() + QStringLiteral("capture/")
                                                      : url.path() + QStringLiteral("/capture/"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // finished is also emitted after a failure, so the reply is freed either way.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
