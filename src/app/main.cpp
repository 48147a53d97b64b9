#include "account/AccountServices.h"
#include "account/MacWebSignInSession.h"
#include "platform/ui/UiKit.h"
#include "platform/web_auth/SingleInstance.h"
#include "platform/web_auth/UrlOpenRouter.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ServicesPlugin)

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    // A later launch (the browser handing back the sign-in, or the user
    // starting the app again) passes its URLs to the running app and ends.
    const QStringList launchUrls = QApplication::arguments().mid(1);
    SingleInstance instance;
    if (instance.claim(launchUrls) == SingleInstance::Role::forwarded) {
        return 0;
    }
    AccountServices::install();
    UrlOpenRouter urlEvents(MacWebSignInSession::callbackScheme);
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &urlEvents, &UrlOpenRouter::open);

    QQmlApplicationEngine engine;
    UiKit::prepare(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Corvane/App/qml/Main.qml")));
    urlEvents.open(launchUrls);
    return QApplication::exec();
}
