#include "account/AccountServices.h"
#include "app/AppQmlModules.h"
#include "app/CorvaneApp.h"
#include "app/DesktopIdentity.h"
#include "backend/HttpTransport.h"
#include "platform/async/PendingSleeps.h"
#include "platform/core/TerminationSignals.h"
#include "platform/ui/SceneRendererChoice.h"
#include "platform/ui/SymbolFont.h"
#include "platform/web_auth/SingleInstance.h"
#include "platform/web_auth/UrlOpenRouter.h"
#include "services/L10n.h"

#include <QApplication>
#include <QDBusConnection>
#include <QThreadPool>

int main(int argc, char *argv[]) {
    // A later launch (the browser handing back the sign-in, or the user
    // starting the app again) passes its URLs to the running app and ends,
    // before anything of the application is built.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) {
            arguments.append(QString::fromLocal8Bit(argv[i]));
        }
        if (SingleInstance::forwardBeforeStart(SingleInstance::defaultServerName(), arguments)) {
            return 0;
        }
    }
    SceneRendererChoice::applyForThisMachine();
    SymbolFont::hideWebFontCopies();
    QApplication app(argc, argv);
    // Read while the rest of the start runs; the start-up screen's logo is its first symbol.
    SymbolFont::loadInBackground();
    L10n::readInBackground();
    // Connected while the rest of the start runs too: the theme's desktop
    // settings ask the session bus before the first window.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    DesktopIdentity::apply();
    // Closing the main window is a request to quit only without a status-area item.
    QApplication::setQuitOnLastWindowClosed(false);
    // Destroyed after the app's objects and before the application object:
    // requests they left running are ended while the event loop can still run,
    // and coroutines they left parked in sleeps end instead of staying in memory.
    struct EndWorkAtExit {
        ~EndWorkAtExit() {
            HttpTransport::shared().endRequests();
            PendingSleeps::endAll();
        }
    } endWorkAtExit;

    // Claimed again: an instance may have started meanwhile, or the arguments
    // held options only the application object could take out.
    const QStringList launchUrls = QApplication::arguments().mid(1);
    SingleInstance instance;
    if (instance.claim(launchUrls) == SingleInstance::Role::forwarded) {
        return 0;
    }
    AccountServices::install();

    CorvaneApp corvane;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &corvane,
                     [&corvane](const QStringList &urls) {
                         if (urls.isEmpty()) {
                             corvane.openMainWindow();
                         }
                         corvane.urlEvents().open(urls);
                     });
    if (!corvane.launch(launchUrls)) {
        return 1;
    }
    // A logout, a shutdown or Ctrl+C ends the app as Quit does: leaving the
    // event loop tears the app down, and a recording in progress is completed
    // in its folder on the way, to be offered back at the next start.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&termination] {
        termination.restoreDefaults(); // a second signal ends the app at once
        QCoreApplication::quit();
    });
    QApplication::exec();
    return 0;
}
