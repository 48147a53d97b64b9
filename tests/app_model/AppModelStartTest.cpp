/*
 * Drives AppModel from its first start to the screen the user ends up on, with the fixture
 * standing in for start-up, downloads, push and analytics. A test prepares the settings and
 * account folders, calls build(), then runs start() or a later step such as enterLibrary() and
 * checks the route together with what was stored or journalled. Settings, journal and folders
 * outlive a build(), so tests that loop over cases reset by hand what the previous case would
 * leave behind.
 */
#include "AppModelFixture.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>

namespace {

using Route = AppModel::Route;

class AppModelStartTest : public AppModelFixture {};

TEST_F(AppModelStartTest, SecondStartWhileOneRunsReturnsAtOnce) {
    build();
    // With the gate set, the fake start-up waits on the test clock, so the first start() stays
    // suspended until the clock is advanced below.
    startup->gate = &clock;

    auto first = model->start();
    auto second = model->start();
    // The second task finishes although the clock has not moved, which shows that it does not wait
    // for the first. The first is still in progress, and the warm-up has not run because it comes
    // after the gate.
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
    // The second call must add no run: the count below stays at 1.
    model->startOnce();
    EXPECT_TRUE(model->hasStarted());
    EXPECT_EQ(startup->runs, 1);
}

TEST_F(AppModelStartTest, ServerChangeResetForgetsPushTokenAnalyticsAndNotifications) {
    // Both passes share one fixture, so the journal and the analytics calls are emptied first;
    // otherwise the entries of the unchanged pass would count towards the changed one.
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
        // Only the head of the journal is compared, because the rest of the start may add entries
        // of its own. The order matters here: the reset comes first, then the push token, then the
        // notifications. The counts below also rule out a push.forget further down the journal
        // when the server is unchanged.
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
    // Account 8 is queued for removal while it is signed in, the case the purge has to leave
    // alone.
    AccountStorage::queueAccountRemoval(8, defaults);
    build();

    runSync(model->start());

    EXPECT_FALSE(QDir(accountFolder(5)).exists());
    EXPECT_TRUE(QDir(accountFolder(8)).exists());
    EXPECT_FALSE(defaults.contains(accountKey(5, QStringLiteral("selected_note"))));
    // The entry for 8 stays in the queue: its removal is put off while it is signed in, not
    // dropped. The entry for 5 goes together with its folder and its settings.
    EXPECT_EQ(AccountStorage::pendingAccountRemovals(defaults), QList<qint64>{8});
}

struct OutcomeCase {
    const char *name;
    StartupOutcome outcome;
    // Prepares the stored session before the model is built; left empty, nobody is signed in. It
    // takes the base fixture because AppModelOutcomeTest is declared only after this struct.
    std::function<void(AppModelFixture &)> session;
    Route route;
    std::optional<QString> maintenanceMessage;
    bool libraryOpen;
};

// Runs one start for each row of the table. The rows' functions are not members and receive the
// base fixture, so they cast it down to this class and use its public wrappers. The cast holds
// because the test body passes *this, which is an AppModelOutcomeTest.
class AppModelOutcomeTest : public AppModelFixture, public ::testing::WithParamInterface<OutcomeCase> {
public:
    // The fixture's helpers for the table below.
    void signInAs(qint64 userID, std::optional<bool> initialSyncComplete) {
        signIn(userID, initialSyncComplete);
    }
    // Writes the signed-in flag and no user id, a half-stored session that the table expects to be
    // treated as signed out.
    void setFlagOnly() { defaults.set(DefaultsSessionStore::loggedInKey, true); }
};

TEST_P(AppModelOutcomeTest, OutcomeLeadsToItsRouteAndTheWarmUpAlwaysRuns) {
    const OutcomeCase &c = GetParam();
    // Calling an empty std::function throws, so rows without a session have to be skipped here.
    if (c.session) {
        c.session(*this);
    }
    build();
    startup->outcome = c.outcome;
    // Attached after build() and before start(), so it counts only the changes that the start
    // itself makes.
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

// The ForceUpdate row uses the same session as ReadySignedInDownloaded, user 42 with a finished
// download, yet expects a closed library: the outcome is weighed before the session. Each name
// becomes part of a test name, so it must be unique and hold only letters, digits and underscores.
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
    // The second row asks for a sync and also fails to open. It expects StorageError with no sync
    // model, so a failed open wins over the pending download.
    const QList<Case> cases = {
        {"no user id", std::nullopt, false, false, Route::Authentication, false, false},
        {"store fails to open", 42, true, true, Route::StorageError, false, false},
        {"first download", 42, false, true, Route::Sync, true, true},
        {"home", 42, false, false, Route::Home, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings carry over from row to row, so the id is cleared before a row that has one
        // signs in again. Without this, a row with no user id placed after another would find that
        // row's id.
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

// A library file that is no library any more (not a database, or one that
// fails its check) is set aside, kept under a name with the time, and the
// account downloads its library afresh, with an alert saying so. A library
// that cannot be opened for another reason (a full disk) keeps the
// storage-error screen and is left as it is.
TEST_F(AppModelStartTest, ADamagedLibraryIsSetAsideAndDownloadedAfresh) {
    enum class Damage { randomBytes, failedCheck, fullDisk };
    struct Case {
        const char *name;
        Damage damage;
        Route route;
    };
    const QList<Case> cases = {
        {"random bytes", Damage::randomBytes, Route::Sync},
        {"pages that fail the check", Damage::failedCheck, Route::Sync},
        {"a full disk", Damage::fullDisk, Route::StorageError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new library: the folder may still hold the replacement and the
        // file set aside by the case before, which would spoil the listing below.
        QDir(accountFolder(42)).removeRecursively();
        const QString store = accountFolder(42) + QStringLiteral("/Library.store");
        addNote(42, QStringLiteral("1"), std::nullopt, 300);
        signIn(42, true);
        defaults.set(accountKey(42, DefaultsSessionStore::lastSyncDateItem),
                     QStringLiteral("2026-01-01T08:00:00Z"));
        QFile file(store);
        if (c.damage == Damage::randomBytes) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The buffer starts uninitialised, and the loop then writes every one of its 65536
            // bytes.
            QByteArray noise(64 * 1024, Qt::Uninitialized);
            for (char &byte : noise) {
                byte = char(QRandomGenerator::global()->bounded(256));
            }
            file.write(noise);
        } else if (c.damage == Damage::failedCheck) {
            // The first page (the schema) reads; the tables' pages do not.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Makes sure the library reaches well beyond its first page: 8 * 4096 is 32768 bytes.
            // In a smaller file the overwrite below might spoil too little for the check to
            // notice.
            ASSERT_GT(file.size(), 8 * 4096);
            file.seek(4096);
            // Overwrites from offset 4096 to the end and keeps the length. A file of 40960 bytes,
            // for example, keeps its first 4096 and gets 36864 bytes of 0xff.
            file.write(QByteArray(int(file.size()) - 4096, '\xff'));
        }
        libraryFails = c.damage == Damage::fullDisk;
        // Closing writes out what is still buffered, so the bytes read back next are the damaged
        // ones. In the full-disk case the file was never opened, and close() then does nothing.
        file.close();
        QFile original(store);
        const QByteArray damaged = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
        original.close();
        build();

        runSync(model->start());

        EXPECT_EQ(model->route(), c.route);
        // The notice goes with a replaced library only; the storage-error screen does not raise
        // it.
        EXPECT_EQ(model->libraryReplaced(), c.route == Route::Sync);
        const QStringList aside =
            QDir(accountFolder(42)).entryList({QStringLiteral("Library damaged *.store")}, QDir::Files);
        if (c.route == Route::StorageError) {
            EXPECT_TRUE(aside.isEmpty());
            QFile unchanged(store);
            ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
            EXPECT_EQ(unchanged.readAll(), damaged) << "left as it is";
            continue;
        }
        EXPECT_EQ(aside, QStringList{QStringLiteral("Library damaged 2026-01-01 09.00.00.store")});
        QFile kept(accountFolder(42) + QLatin1Char('/') + aside.value(0));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged) << "kept as it was";
        EXPECT_TRUE(model->isLibraryOpen());
        // The note added before the damage is not carried over: the new library starts empty.
        EXPECT_EQ(StoreContext(model->libraryContainer()).fetchCount<Note>(Store::FetchDescriptor()), 0);
        // A last sync date left in place would describe the damaged library and not the empty one
        // that replaced it.
        EXPECT_FALSE(defaults.contains(accountKey(42, DefaultsSessionStore::lastSyncDateItem)))
            << "the next sync downloads everything";
        model->dismissLibraryReplacedNotice();
        EXPECT_FALSE(model->libraryReplaced());
    }
}

// The sync state kept in the settings describes one library: a library made
// afresh (its data folder deleted, say) gets the first download however the
// settings read, while the library of an installation from before libraries
// had an identity is taken as the one its settings describe.
TEST_F(AppModelStartTest, TheFirstDownloadFollowsTheLibraryNotTheSettings) {
    struct Case {
        const char *name;
        bool identityRecorded; // the settings know the library they describe
        bool libraryDeleted;   // the data folder went while the app was stopped
        Route route;
    };
    const QList<Case> cases = {
        {"data folder deleted", true, true, Route::Sync},
        {"data folder deleted, settings from before identities", false, true, Route::Sync},
        {"library from before identities", false, false, Route::Home},
        {"the same library", true, false, Route::Home},
    };
    const QString lastSync = accountKey(42, DefaultsSessionStore::lastSyncDateItem);
    const QString identity = accountKey(42, DefaultsSessionStore::libraryIdentityItem);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(accountFolder(42)).removeRecursively();
        addNote(42, QStringLiteral("5"), std::nullopt);
        signIn(42, true);
        defaults.set(lastSync, QStringLiteral("2026-01-01T08:00:00Z"));
        // Taking the identity away after signing in leaves the settings as they were before
        // libraries had one, with the sync date and the completed flag still there.
        if (!c.identityRecorded) {
            defaults.remove(identity);
        }
        if (c.libraryDeleted) {
            // Removes the Accounts folder as a whole and leaves the settings alone, so they still
            // claim a finished download for a library that no longer exists.
            ASSERT_TRUE(
                QDir(AccountStorage::applicationSupportDirectory() + QStringLiteral("/Corvane/Accounts"))
                    .removeRecursively());
        }
        build();

        runSync(model->start());

        EXPECT_EQ(model->route(), c.route);
        // The date and the completed flag stand or fall together. Both are kept when the library
        // is the one the settings describe, and both are cleared when it had to be made afresh.
        EXPECT_EQ(defaults.contains(lastSync), c.route == Route::Home);
        EXPECT_EQ(defaults.boolValue(accountKey(42, DefaultsSessionStore::initialSyncCompleteItem)),
                  c.route == Route::Home);
        // Holds in every row: after a start the settings name the library that is open, whether it
        // was just created, already known or adopted without a recorded identity.
        EXPECT_EQ(defaults.string(identity), model->libraryContainer()->identity());
        EXPECT_FALSE(model->libraryReplaced());
    }
}

TEST_F(AppModelStartTest, StorageErrorTryAgainKeepsTheFirstDownloadRule) {
    signIn(42, std::nullopt);
    libraryFails = true;
    build();
    runSync(model->start());
    ASSERT_EQ(model->route(), Route::StorageError);

    libraryFails = false;
    // The retry takes no argument, so the model itself has to know that a first download is due.
    // User 42 has none completed, which is why a successful open leads to Sync and not to Home.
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
    // The earlier download is cancelled before the new one counts; otherwise two would be filling
    // the same library.
    EXPECT_TRUE(firstDownloads->made.at(0)->cancelled);
    EXPECT_EQ(firstDownloads->made.size(), 2);
    EXPECT_FALSE(firstDownloads->made.at(1)->cancelled);
}

TEST_F(AppModelStartTest, FirstDownloadStoresItsStartTimeForTheSignedInAccountOnly) {
    signIn(42, false);
    build();
    model->enterLibrary(true);
    ASSERT_EQ(firstDownloads->made.size(), 1);
    // Kept in a local so that its completion can still be called after the sign-out, like a
    // download that finishes too late.
    const auto download = firstDownloads->made.at(0);
    const QDateTime startedAt(QDate(2026, 3, 4), QTime(10, 15, 30, 250), Qt::UTC);

    // Completed for an account that is no longer signed in: nothing written.
    model->signOut(false);
    signIn(77, false);
    // The late completion belongs to 42 while 77 is signed in. Writing it under either id would be
    // wrong: 42 has left, and 77 has downloaded nothing yet.
    download->onSynced(startedAt);
    for (const qint64 userID : {42, 77}) {
        EXPECT_FALSE(defaults.contains(accountKey(userID, DefaultsSessionStore::lastSyncDateItem)));
        EXPECT_FALSE(defaults.boolValue(accountKey(userID, DefaultsSessionStore::initialSyncCompleteItem)));
    }

    // Completed for the account signed in: the time the download started, in whole seconds.
    model->enterLibrary(true);
    // This is the download made for 77 by the call above. The 250 milliseconds in startedAt are
    // dropped, so 10:15:30.250 is stored as 10:15:30Z.
    firstDownloads->made.last()->onSynced(startedAt);
    EXPECT_EQ(defaults.string(accountKey(77, DefaultsSessionStore::lastSyncDateItem)),
              QStringLiteral("2026-03-04T10:15:30Z"));
    EXPECT_TRUE(defaults.boolValue(accountKey(77, DefaultsSessionStore::initialSyncCompleteItem)));
}

TEST_F(AppModelStartTest, FinishSyncGoesHomeOnlyAfterSuccess) {
    signIn(42, false);
    build();
    model->enterLibrary(true);
    // Attached after the sync model was made, so the single signal expected at the end is the one
    // for its removal.
    QSignalSpy models(model.get(), &AppModel::syncViewModelChanged);

    // The download has not succeeded yet, so this call must leave both the route and the sync
    // model as they are.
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
        // Both entries are cleared so that the values checked below can only come from
        // didAuthenticate() in this pass.
        defaults.remove(DefaultsSessionStore::loggedInKey);
        defaults.remove(accountKey(42, DefaultsSessionStore::initialSyncCompleteItem));
        defaults.set(DefaultsSessionStore::userIDKey, 42); // saved by the token exchange
        build();

        model->didAuthenticate(c.notesExist, c.device);

        EXPECT_TRUE(defaults.boolValue(DefaultsSessionStore::loggedInKey));
        // The completed flag is the opposite of notesExist. With notes on the server it is stored
        // as false and the route is Sync; for an empty account it is stored as true and the route
        // is Home. Comparing the stored value also tells an explicit false from an entry that was
        // never written.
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
        // The first case queues 42 for removal; without this line that entry would still be there
        // when the second case expects an empty queue.
        defaults.remove(AccountStorage::pendingRemovalKey);
        analyticsClient->calls.clear();
        journal->clear();
        // A note without a server id counts as unsent work, which is what keeps the account's data
        // in the second case.
        addNote(42, c.serverNoteId, std::nullopt);
        defaults.set(QStringLiteral("user_profile"), QStringLiteral("{}"));
        build();
        startup->signedOut = 42; // the service already cleared the stored sign-in

        runSync(model->start());

        EXPECT_EQ(analyticsResets(), 1);
        EXPECT_EQ(journal->count(QStringLiteral("push.forget")), 1);
        EXPECT_EQ(model->route(), Route::Onboarding);
        // The queue is read before the clock moves and the folder after it, so a removal that runs
        // on a delay has had its time by the last check.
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
        // Runs however the test ends, including a failed ASSERT, so the changed address does not
        // reach later tests in the same process.
        ~Address() { qunsetenv("CORVANE_API_BASE_URL"); }
    } address;
    const auto pointAt = [](const char *host) {
        qputenv("CORVANE_API_BASE_URL", QByteArray("https://") + host + "/api/v1");
    };
    pointAt("old.example");
    // Records which backend the stored data belongs to. The start compares it with the address in
    // the environment, and here the two will differ.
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
    // Work is kept under the host it belongs to. Only 42 is listed, because 43 had nothing unsent
    // and its folder is simply gone.
    EXPECT_EQ(AccountStorage::keptAccounts(QStringLiteral("old.example"), defaults), QList<qint64>{42});

    pointAt("old.example");
    build();
    runSync(model->start());
    EXPECT_TRUE(AccountStorage::keptAccounts(QStringLiteral("old.example"), defaults).isEmpty());
    // Signs in again because the change of address ended the earlier session, as the Onboarding
    // route above shows.
    signIn(42);
    model->enterLibrary(false);
    ASSERT_EQ(model->route(), Route::Home);
    // The unsent note has come back with the account, so the work survived the round trip from the
    // old address to the new one and back.
    EXPECT_EQ(AppModel::unsentNoteCount(model->libraryContainer()), 1);
}

} // namespace
