/*
 * Classifies parsed URLs by scheme and host, so that plain http passes only when the host is this
 * computer.
 */
#include "WebAddress.h"

#include <QStringList>

namespace {

bool isLoopbackHost(const QString &host) {
    const QString lower = host.toLower();
    if (lower == QLatin1String("localhost") || lower == QLatin1String("::1")) {
        return true;
    }
    const QStringList parts = lower.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255 || part.size() > 3) {
            return false;
        }
    }
    return parts.first() == QLatin1String("127");
}

bool isValidWithHost(const QUrl &url) {
    // A URL can be valid without a host, as a file: URL can.
    return url.isValid() && !url.host().isEmpty();
}

} // namespace

namespace WebAddress {

bool isHttps(const QUrl &url) {
    return isValidWithHost(url) && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isLoopbackHttp(const QUrl &url) {
    return isValidWithHost(url) && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
           isLoopbackHost(url.host());
}

bool isAllowedRemote(const QUrl &url) {
    return isHttps(url) || isLoopbackHttp(url);
}

} // namespace WebAddress
