#include "AppModelFixture.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QSignalSpy>

namespace {

using Route = AppModel::Route;

class AppModelStartTest : public AppModelFixture {};

TEST_F(AppModelStartTest, SecondStartWhileOneRunsReturnsAtOnce) {
    build();
    startup->gate = &clock;

    auto first = model->start();
    auto second = model->start();
    runSync(std::move(second), std::chrono::milliseconds(100));
    EXPECT_TRUE(model->startupInProgress());
    EXPECT_EQ(startup->runs, 1);
    EXPECT_EQ(startup->warmUps, 0);

    clock.advance(std::chrono::seconds(1));
    runSync(std::move(first), std::chrono::milliseconds(100));
    EXPECT_EQ(startup->runs, 1);
    EXPECT_EQ(startup->warmUps, 1);
    EXPECT_FALSE(model->startupInProgress());
    EXPECT_EQ(model->route(), Route::Onboarding);

    // Once it ended, "Try again" runs the whole start-up again.
    startup->gate = nullptr;
    runSync(model->start());
    EXPECT_EQ(startup->runs, 2);
    EXPECT_EQ(startup->warmUps, 2);
}

TEST_F(AppModelStartTest, StartOnceStartsOncePerProcess) {
    build();
    model->startOnce();
    model->startOnce();
    EXPECT_TRUE(model->hasStarted());
    EXPECT_EQ(startup->runs, 1);
}

TEST_F(AppModelStartTest, ServerChangeResetForgetsPushTokenAnalyticsAndNotifications) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        journal->clear();
        analyticsClient->calls.clear();
        serverChanged = changed;
        build();
        runSync(model->start());

        const QStringList expected =
            changed ? QStringList{QStringLiteral("resetIfServerChanged"), QStringLiteral("push.forget"),
                                  QStringLiteral("notifications.removeAll")}
                    : QStringList{QStringLiteral("resetIfServerChanged")};
        EXPECT_EQ(journal->mid(0, expected.size()), expected);
        EXPECT_EQ(journal->count(QStringLiteral("push.forget")), changed ? 1 : 0);
        EXPECT_EQ(analyticsResets(), changed ? 1 : 0);
    }
}

TEST_F(AppModelStartTest, StartPurgesQueuedAccountsButNeverTheSignedInOne) {
    signIn(8);
    AccountStorage::openAccountLibrary(5, LibrarySchema::accountSchema());
    AccountStorage::openAccountLibrary(8, LibrarySchema::accountSchema());
    defaults.set(accountKey(5, QStringLiteral("selected_note")), 1);
    AccountStorage::queueAccountRemoval(5, defaults);
    AccountStorage::queueAccountRemoval(8, defaults);
    build();

    runSync(model->start());

    EXPECT_FALSE(QDir(accountFolder(5)).exists());
    EXPECT_TRUE(QDir(accountFolder(8)).exists());
    EXPECT_FALSE(defaults.contains(accountKey(5, QStringLiteral("selected_note"))));
    EXPECT_EQ(AccountStorage::pendingAccountRemovals(defaults), QList<qint64>{8});
}

struct OutcomeCase {
    const char *name;
    StartupOutcome outcome;
    std::function<void(AppModelFixture &)> session;
    Route route;
    std::optional<QString> maintenanceMessage;
    bool libraryOpen;
};

class AppModelOutcomeTest : public AppModelFixture, public ::testing::WithParamInterface<OutcomeCase> {
public:
    // The fixture's helpers for the table below.
    void signInAs(qint64 userID, std::optional<bool> initialSyncComplete) {
        signIn(userID, initialSyncComplete);
    }
    void setFlagOnly() { defaults.set(DefaultsSessionStore::loggedInKey, true); }
};

TEST_P(AppModelOutcomeTest, OutcomeLeadsToItsRouteAndTheWarmUpAlwaysRuns) {
    const OutcomeCase &c = GetParam();
    if (c.session) {
        c.session(*this);
    }
    build();
    startup->outcome = c.outcome;
    QSignalSpy routes(model.get(), &AppModel::routeChanged);

    runSync(model->start());

    EXPECT_EQ(model->route(), c.route);
    EXPECT_EQ(model->maintenanceMessage(), c.maintenanceMessage);
    EXPECT_EQ(model->hasMaintenanceMessage(), c.maintenanceMessage.has_value());
    EXPECT_EQ(model->isLibraryOpen(), c.libraryOpen);
    EXPECT_EQ(startup->warmUps, 1);
    EXPECT_FALSE(model->startupInProgress());
    // Startup was the initial route; the outcome's route is announced once.
    EXPECT_EQ(routes.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, AppModelOutcomeTest,
    ::testing::Values(
        OutcomeCase{"ReadySignedOut", StartupOutcome::ready(), {}, Route::Onboarding, std::nullopt, false},
        OutcomeCase{"ReadyFlagWithoutUserId", StartupOutcome::ready(),
                    [](AppModelFixture &f) { static_cast<AppModelOutcomeTest &>(f).setFlagOnly(); },
                    Route::Onboarding, std::nullopt, false},
        OutcomeCase{
            "ReadySignedInNeverDownloaded", StartupOutcome::ready(),
            [](AppModelFixture &f) { static_cast<AppModelOutcomeTest &>(f).signInAs(42, std::nullopt); },
            Route::Sync, std::nullopt, true},
        OutcomeCase{"ReadySignedInDownloaded", StartupOutcome::ready(),
                    [](AppModelFixture &f) { static_cast<AppModelOutcomeTest &>(f).signInAs(42, true); },
                    Route::Home, std::nullopt, true},
        OutcomeCase{"ForceUpdate", StartupOutcome::forceUpdate(),
                    [](AppModelFixture &f) { static_cast<AppModelOutcomeTest &>(f).signInAs(42, true); },
                    Route::ForceUpdate, std::nullopt, false},
        OutcomeCase{"MaintenanceWithMessage",
                    StartupOutcome::maintenance(QStringLiteral("Back at noon")),
                    {},
                    Route::Maintenance,
                    QStringLiteral("Back at noon"),
                    false},
        OutcomeCase{"MaintenanceWithoutMessage",
                    StartupOutcome::maintenance(std::nullopt),
                    {},
                    Route::Maintenance,
                    std::nullopt,
                    false}),
    [](const ::testing::TestParamInfo<OutcomeCase> &param) { return std::string(param.param.name); });

TEST_F(AppModelStartTest, EnterLibraryBranches) {
    struct Case {
        const char *name;
        std::optional<qint64> userID;
        bool openFails;
        bool needsSync;
        Route route;
        bool libraryOpen;
        bool syncModel;
    };
    const QList<Case> cases = {
        {"no user id", std::nullopt, false, false, Route::Authentication, false, false},
        {"store fails to open", 42, true, true, Route::StorageError, false, false},
        {"first download", 42, false, true, Route::Sync, true, true},
        {"home", 42, false, false, Route::Home, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        defaults.remove(DefaultsSessionStore::userIDKey);
        if (c.userID) {
            signIn(*c.userID);
        }
        libraryFails = c.openFails;
        build();
        model->enterLibrary(c.needsSync);
        EXPECT_EQ(model->route(), c.route);
        EXPECT_EQ(model->isLibraryOpen(), c.libraryOpen);
        EXPECT_EQ(model->syncViewModel() != nullptr, c.syncModel);
        EXPECT_EQ(model->syncViewModelObject() != nullptr, c.syncModel);
    }
}

TEST_F(AppModelStartTest, StorageErrorTryAgainKeepsTheFirstDownloadRule) {
    signIn(42, std::nullopt);
    libraryFails = true;
    build();
    runSync(model->start());
    ASSERT_EQ(model->route(), Route::StorageError);

    libraryFails = false;
    model->retryLibrary();
    EXPECT_EQ(model->route(), Route::Sync);
    EXPECT_TRUE(model->isLibraryOpen());
}

TEST_F(AppModelStartTest, EnteringTheLibraryAgainCancelsTheRunningFirstDownload) {
    signIn(42, false);
    build();
    model->enterLibrary(true);
    ASSERT_EQ(firstDownloads->made.size(), 1);
    model->enterLibrary(true);
    EXPECT_TRUE(firstDownloads->made.at(0)->cancelled);
    EXPECT_EQ(firstDownloads->made.size(), 2);
    EXPECT_FALSE(firstDownloads->made.at(1)->cancelled);
}

TEST_F(AppModelStartTest, FirstDownloadStoresItsStartTimeForTheSignedInAccountOnly) {
    signIn(42, false);
    build();
    model->enterLibrary(true);
    ASSERT_EQ(firstDownloads->made.size(), 1);
    const auto download = firstDownloads->made.at(0);
    const QDateTime startedAt(QDate(2026, 3, 4), QTime(10, 15, 30, 250), Qt::UTC);

    // Completed for an account that is no longer signed in: nothing written.
    model->signOut(false);
    signIn(77, false);
    download->onSynced(startedAt);
    for (const qint64 userID : {42, 77}) {
        EXPECT_FALSE(defaults.contains(accountKey(userID, DefaultsSessionStore::lastSyncDateItem)));
        EXPECT_FALSE(defaults.boolValue(accountKey(userID, DefaultsSessionStore::initialSyncCompleteItem)));
    }

    // Completed for the account signed in: the time the download started, in whole seconds.
    model->enterLibrary(true);
    firstDownloads->made.last()->onSynced(startedAt);
    EXPECT_EQ(defaults.string(accountKey(77, DefaultsSessionStore::lastSyncDateItem)),
              QStringLiteral("2026-03-04T10:15:30Z"));
    EXPECT_TRUE(defaults.boolValue(accountKey(77, DefaultsSessionStore::initialSyncCompleteItem)));
}

TEST_F(AppModelStartTest, FinishSyncGoesHomeOnlyAfterSuccess) {
    signIn(42, false);
    build();
    model->enterLibrary(true);
    QSignalSpy models(model.get(), &AppModel::syncViewModelChanged);

    model->finishSync();
    EXPECT_EQ(model->route(), Route::Sync);
    EXPECT_NE(model->syncViewModel(), nullptr);

    firstDownloads->made.at(0)->succeeded = true;
    model->finishSync();
    EXPECT_EQ(model->route(), Route::Home);
    EXPECT_EQ(model->syncViewModel(), nullptr);
    EXPECT_EQ(models.count(), 1);
}

TEST_F(AppModelStartTest, FinishOnboardingEntersTheLibraryOrAsksToSignIn) {
    build();
    model->finishOnboarding();
    EXPECT_EQ(model->route(), Route::Authentication);

    signIn(42, true);
    model->finishOnboarding();
    EXPECT_EQ(model->route(), Route::Home);
}

TEST_F(AppModelStartTest, DidAuthenticateMarksSignInAndChoosesTheFirstDownload) {
    struct Case {
        const char *name;
        bool notesExist;
        QString device;
        Route route;
        std::optional<QString> notice;
    };
    const QList<Case> cases = {
        {"notes on the server, signed out elsewhere", true, QStringLiteral("Ada's laptop"), Route::Sync,
         QStringLiteral("Ada's laptop")},
        {"empty account", false, QString(), Route::Home, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        journal->clear();
        defaults.remove(DefaultsSessionStore::loggedInKey);
        defaults.remove(accountKey(42, DefaultsSessionStore::initialSyncCompleteItem));
        defaults.set(DefaultsSessionStore::userIDKey, 42); // saved by the token exchange
        build();

        model->didAuthenticate(c.notesExist, c.device);

        EXPECT_TRUE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
        EXPECT_EQ(defaults.value(accountKey(42, DefaultsSessionStore::initialSyncCompleteItem)),
                  QVariant(!c.notesExist));
        EXPECT_EQ(journal->count(QStringLiteral("push.forget")), 1);
        EXPECT_EQ(model->route(), c.route);
        EXPECT_EQ(model->signedOutDeviceNotice(), c.notice);

        model->dismissSignedOutDeviceNotice();
        EXPECT_FALSE(model->hasSignedOutDeviceNotice());
    }
}

TEST_F(AppModelStartTest, SignedOutDeviceAtStartRemovesTheAccountDataUnlessItHoldsUnsentWork) {
    struct Case {
        const char *name;
        std::optional<QString> serverNoteId;
        bool removed;
    };
    const QList<Case> cases = {
        {"everything sent", QStringLiteral("901"), true},
        {"a note never sent", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(accountFolder(42)).removeRecursively();
        defaults.remove(AccountStorage::pendingRemovalKey);
        analyticsClient->calls.clear();
        journal->clear();
        addNote(42, c.serverNoteId, std::nullopt);
        defaults.set(QStringLiteral("user_profile"), QStringLiteral("{}"));
        build();
        startup->signedOut = 42; // the service already cleared the stored sign-in

        runSync(model->start());

        EXPECT_EQ(analyticsResets(), 1);
        EXPECT_EQ(journal->count(QStringLiteral("push.forget")), 1);
        EXPECT_EQ(model->route(), Route::Onboarding);
        EXPECT_EQ(AccountStorage::pendingAccountRemovals(defaults),
                  c.removed ? QList<qint64>{42} : QList<qint64>{});
        EXPECT_EQ(defaults.contains(QStringLiteral("user_profile")), !c.removed);
        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(QDir(accountFolder(42)).exists(), !c.removed);
    }
}

TEST_F(AppModelStartTest, ANewBackendAddressKeepsAccountsWithUnsentWorkUntilItsBackendReturns) {
    // 42 recorded a note that never reached the old backend; 43 sent everything.
    struct Address {
        ~Address() { qunsetenv("CORVANE_API_BASE_URL"); }
    } address;
    const auto pointAt = [](const char *host) {
        qputenv("CORVANE_API_BASE_URL", QByteArray("https://") + host + "/api/v1");
    };
    pointAt("old.example");
    defaults.set(QStringLiteral("data_server_host"), QStringLiteral("old.example"));
    addNote(42, std::nullopt, std::nullopt);
    addNote(43, QStringLiteral("77"), std::nullopt);
    signIn(42);
    realServerReset = true;

    pointAt("new.example");
    build();
    runSync(model->start());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(model->route(), Route::Onboarding);
    EXPECT_FALSE(QDir(accountFolder(42)).exists()); // set aside, so a user 42 there starts afresh
    EXPECT_FALSE(QDir(accountFolder(43)).exists());
    EXPECT_EQ(AccountStorage::keptAccounts(QStringLiteral("old.example"), defaults), QList<qint64>{42});

    pointAt("old.example");
    build();
    runSync(model->start());
    EXPECT_TRUE(AccountStorage::keptAccounts(QStringLiteral("old.example"), defaults).isEmpty());
    signIn(42);
    model->enterLibrary(false);
    ASSERT_EQ(model->route(), Route::Home);
    EXPECT_EQ(AppModel::unsentNoteCount(model->libraryContainer()), 1);
}

} // namespace
