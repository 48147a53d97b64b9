#include "backend/HttpTransport.h"
#include "platform/async/PendingSleeps.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test process runs with an offscreen QApplication and its own empty
// home: data, config and temp folders live in a fresh temporary directory.
int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 1;
    }
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(name);
        qputenv(name, path.toUtf8());
    }
    Paths::setRootForTesting(home.path());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Requests of apps the tests ended are ended while the event loop runs.
    HttpTransport::shared().endRequests();
    // Coroutines still parked in sleeps (their owners gone with the tests)
    // are ended, so leak checking sees only what was really lost.
    PendingSleeps::endAll();
    return result;
}
