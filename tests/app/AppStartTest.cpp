#include "account/UserDefaultsMacSessionStore.h"
#include "app/CorvaneMacApp.h"
#include "app/MacAppModelShell.h"
#include "app/MacNotificationCoordinator.h"
#include "app/model/MacAppModel.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/store/StoreContainer.h"

#include "RunSync.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Route = MacShellAppModel::Route;

struct FixedStartup : MacStartupServing {
    MacStartupOutcome outcome;
    QCoro::Task<MacStartupOutcome> run() override {
        MacStartupOutcome answer = outcome;
        co_return answer;
    }
    QCoro::Task<void> warmUp() override { co_return; }
    std::optional<qint64> signedOutUserID() const override { return std::nullopt; }
};

// The whole app on the real app model, with start-up tasks that answer at
// once and libraries in a temporary folder.
std::unique_ptr<CorvaneMacApp> makeApp(MacStartupOutcome outcome, const QString &libraries) {
    return std::make_unique<CorvaneMacApp>([outcome, libraries] {
        MacAppModelOptions options;
        auto startup = std::make_unique<FixedStartup>();
        startup->outcome = outcome;
        options.startupService = std::move(startup);
        options.resetIfServerChanged = [] {
            return false;
        };
        options.removePendingAccountData = [](std::optional<qint64>) {
        };
        options.openLibrary = [libraries](qint64 userID) {
            return StoreContainer::open(libraries + QStringLiteral("/%1/Library.store").arg(userID), {});
        };
        auto model = std::make_unique<MacAppModel>(MacAppModelParts{}, std::move(options));
        return std::make_unique<MacAppModelShell>(std::move(model));
    });
}

TEST(AppStart, TheAppOpensItsMainWindowAndReachesTheRouteOfTheStoredState) {
    QTemporaryDir libraries;
    Defaults &defaults = JsonFileDefaults::standard();
    struct Case {
        const char *name;
        bool signedIn;
        bool firstDownloadDone;
        MacStartupOutcome outcome;
        Route route;
    };
    const QList<Case> cases{
        {"first run", false, false, MacStartupOutcome::ready(), Route::Onboarding},
        {"signed in", true, true, MacStartupOutcome::ready(), Route::Home},
        {"maintenance", true, true, MacStartupOutcome::maintenance(QStringLiteral("Soon")),
         Route::Maintenance},
        {"too old", false, false, MacStartupOutcome::forceUpdate(), Route::ForceUpdate},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        defaults.set(UserDefaultsMacSessionStore::userIDKey, row.signedIn ? QVariant(qint64(7)) : QVariant());
        defaults.set(UserDefaultsMacSessionStore::loggedInKey, row.signedIn);
        defaults.set(UserDefaultsMacSessionStore::accountKey(7, QStringLiteral("initial_sync_complete")),
                     row.firstDownloadDone);

        std::unique_ptr<CorvaneMacApp> app = makeApp(row.outcome, libraries.path());
        ASSERT_TRUE(app->launch({}));
        ASSERT_NE(app->mainWindow(), nullptr);
        EXPECT_TRUE(app->mainWindow()->isVisible());
        EXPECT_EQ(app->mainWindow()->title(), QStringLiteral("Corvane"));
        ASSERT_TRUE(waitUntil([&] { return app->appModel().route() == row.route; }))
            << int(app->appModel().route());
        // The delegate was handed the open library, if any.
        EXPECT_EQ(app->appModel().libraryContainer().isNull(), row.route != Route::Home);
        app->mainWindow()->close();
    }
}

TEST(AppStart, SettingsOpenInTheirOwnWindow) {
    QTemporaryDir libraries;
    std::unique_ptr<CorvaneMacApp> app = makeApp(MacStartupOutcome::ready(), libraries.path());
    ASSERT_TRUE(app->launch({}));
    app->openSettings();
    ASSERT_NE(app->settingsWindow(), nullptr);
    EXPECT_TRUE(app->settingsWindow()->isVisible());
    EXPECT_NE(app->settingsWindow(), app->mainWindow());
}

} // namespace
