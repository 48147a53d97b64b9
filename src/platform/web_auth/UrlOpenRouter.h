#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Where the URLs the desktop opens the app with go: a URL with the sign-in
// callback scheme (any letter case) ends the browser sign-in that waits for
// it; every other argument is passed on as a URL open event for the app.
class UrlOpenRouter : public QObject {
    Q_OBJECT
public:
    // Hands a callback URL to the sign-in; true when a sign-in took it.
    using CallbackDelivery = std::function<bool(const QUrl &)>;

    // `deliver` defaults to DesktopWebAuthBrowser::shared().deliver.
    explicit UrlOpenRouter(QString callbackScheme, CallbackDelivery deliver = {}, QObject *parent = nullptr);

    // Routes each argument; texts that are not absolute URLs are dropped.
    void open(const QStringList &arguments);

Q_SIGNALS:
    // A URL that is not a sign-in callback, as the text it arrived as.
    void urlOpened(const QString &text);
    // A URL of the sign-in callback scheme arrived (whether a sign-in took
    // it or not): the user is coming back from the browser.
    void signInCallbackArrived();

private:
    QString m_scheme;
    CallbackDelivery m_deliver;
};
