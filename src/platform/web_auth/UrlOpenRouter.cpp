/*
 * Sorts launch arguments, one by one and in order, into sign-in callbacks for the delivery
 * function and other URLs for urlOpened.
 */
#include "UrlOpenRouter.h"

#include "platform/web_auth/DesktopWebAuthBrowser.h"

UrlOpenRouter::UrlOpenRouter(QString callbackScheme, CallbackDelivery deliver, QObject *parent)
    : QObject(parent), m_scheme(callbackScheme.toLower()), m_deliver(std::move(deliver)) {
    if (!m_deliver) {
        // shared() is looked up at each delivery, not when the router is built.
        m_deliver = [](const QUrl &url) {
            return DesktopWebAuthBrowser::shared().deliver(url);
        };
    }
}

void UrlOpenRouter::open(const QStringList &arguments) {
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) {
            continue;
        }
        if (url.scheme().toLower() == m_scheme) {
            // A callback nobody waits for (an old browser tab) is dropped.
            m_deliver(url);
            // Comes after the delivery, so the sign-in has seen the URL first.
            Q_EMIT signInCallbackArrived();
            continue;
        }
        Q_EMIT urlOpened(argument);
    }
}
