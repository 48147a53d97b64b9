#include "AppConfig.h"

#include <QtGlobal>

namespace AppConfig {

QString baseURLText() {
    const QString override = qEnvironmentVariable("CORVANE_API_BASE_URL");
    return override.isEmpty() ? QStringLiteral(CORVANE_DEFAULT_API_BASE_URL) : override;
}

std::optional<QUrl> parseBaseURL(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

QUrl baseURL() {
    const std::optional<QUrl> url = parseBaseURL(baseURLText());
    if (!url) {
        qFatal("Invalid API Base URL Configuration");
    }
    return *url;
}

} // namespace AppConfig
