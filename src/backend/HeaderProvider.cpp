/*
 * Assembles the client headers of a request from two layers. The fixed layer is built once by
 * staticHeaders() and cached; requestHeaders() copies it and adds the values that can change
 * between calls, reading language, locale and push token afresh. The session id is drawn in the
 * constructor and stays for the object's life, while the request id is new on each call. The cache
 * has no lock, so calls must not overlap.
 */
#include "HeaderProvider.h"

#include "backend/DeviceUUIDProvider.h"
#include "backend/LanguageProvider.h"
#include "platform/defaults/Defaults.h"
#include "platform/defaults/JsonFileDefaults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUuid>

namespace {

// A null `value` also gives an empty text and so takes the fallback.
QString orDefault(const char *value, const char *fallback) {
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// The reverse-DNS identity of the app when one is configured.
QString agent() {
    const QString domain = QCoreApplication::organizationDomain();
    return domain.isEmpty() ? QStringLiteral("com.Kestrova.tovarel") : domain;
}

} // namespace

// Only references are kept, so the three services must outlive this object.
HeaderProvider::HeaderProvider(DeviceUUIDProvider &device, LanguageProvider &language, Defaults &defaults)
    : m_device(device), m_language(language), m_defaults(defaults), m_sessionID(newUUID()) {}

HeaderProvider &HeaderProvider::shared() {
    static HeaderProvider provider(DeviceUUIDProvider::shared(), LanguageProvider::shared(),
                                   JsonFileDefaults::standard());
    return provider;
}

QString HeaderProvider::newUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

HeaderMap HeaderProvider::staticHeaders() {
    // Whatever feeds these values, such as the organization domain, must be set before the first
    // call; later changes do not reach the cached map.
    if (!m_staticHeaders) {
        HeaderMap headers;
        headers.insert(QStringLiteral("x-ks-app-version"), orDefault(CORVANE_VERSION, "1.0.0"));
        headers.insert(QStringLiteral("x-ks-build"), orDefault(CORVANE_BUILD_NUMBER, "100"));
        // The backend knows these three values only.
        headers.insert(QStringLiteral("x-ks-store"), QStringLiteral("web"));
        headers.insert(QStringLiteral("x-ks-platform"), QStringLiteral("macos"));
        headers.insert(QStringLiteral("x-ks-device-type"), QStringLiteral("mac"));
        headers.insert(QStringLiteral("x-ks-uuid"), m_device.persistentDeviceUUID());
        headers.insert(QStringLiteral("x-ks-agent"), agent());
        // No store receipt exists for this build.
        headers.insert(QStringLiteral("x-ks-environment"), QStringLiteral("prod"));
        m_staticHeaders = headers;
    }
    return *m_staticHeaders;
}

HeaderMap HeaderProvider::requestHeaders() {
    HeaderMap headers = staticHeaders();
    // From here on only the local copy changes, so per-request values never enter the cache.
    headers.insert(QStringLiteral("x-request-id"), newUUID());
    headers.insert(QStringLiteral("x-session-id"), m_sessionID);
    headers.insert(QStringLiteral("x-ks-language"), m_language.currentLanguageCode());
    const QLocale locale;
    if (locale.territory() != QLocale::AnyTerritory) {
        const QString region = QLocale::territoryToCode(locale.territory());
        // Some territories have a three-digit code, such as "419" for Latin America; these send no
        // region header.
        if (region.size() == 2) {
            headers.insert(QStringLiteral("x-ks-region"), region);
        }
    }
    const std::optional<QString> pushToken = m_defaults.string(QStringLiteral("device_token"));
    // An empty stored token counts as none, so the header is left out and not sent blank.
    if (pushToken && !pushToken->isEmpty()) {
        headers.insert(QStringLiteral("x-ks-notification-token"), *pushToken);
    }
    return headers;
}
