/*
 * Filters configured addresses before they are opened, returning a fallback or nothing for those
 * that fail.
 */
#include "settings/SettingsLinks.h"

#include <QRegularExpression>

namespace SettingsLinks {

// The host test refuses forms such as "https:page", and user info before the host is refused too.
bool isHttps(const QUrl &url) {
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Only the remote address is checked; builtIn is returned as it is.
QUrl legalPage(const std::optional<QUrl> &remote, const QUrl &builtIn) {
    return remote && isHttps(*remote) ? *remote : builtIn;
}

std::optional<QUrl> community(const std::optional<QUrl> &remote) {
    if (remote && isHttps(*remote)) {
        return remote;
    }
    return std::nullopt;
}

std::optional<QUrl> supportMail(const std::optional<QString> &address) {
    // The domain needs at least one dot, so a bare host name is refused.
    static const QRegularExpression plainAddress(
        QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)"));
    if (!address || !plainAddress.match(*address).hasMatch()) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(*address);
    return url;
}

} // namespace SettingsLinks
