#include "DictationDestination.h"

#include <QUrl>

std::optional<QString> DictationDestination::normalizedDomain(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    QString host = url.host().toLower();
    if (host.startsWith(QLatin1String("www."))) {
        host.remove(0, 4);
    }
    if (host.isEmpty()) {
        return std::nullopt;
    }
    return host;
}
