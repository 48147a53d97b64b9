/*
 * Checks how the shell turns app-model state into what the user sees: the tray's symbol and menu,
 * the root view's screens, alerts and models, and the one desktop id behind icons and
 * notifications. The usual path is to write fields on FakeAppModel, emit its change signal through
 * announce() or setState(), and read the tray item or root model back. The other way round, a test
 * triggers an action or calls a view method and looks at the fake's call list, counters or fields.
 * Several tables run all rows against one object, so a row also checks the step from the row
 * before it. Tests that need an open library share a single one.
 */
#include "ShellFakes.h"

#include "app/AppRootModel.h"
#include "app/DesktopIdentity.h"
#include "app/MoveToApplications.h"
#include "app/TrayItem.h"
#include "app/Updates.h"
#include "app/Website.h"
#include "platform/notifications/DBusNotificationPresenter.h"
#include "platform/store/StoreContainer.h"

#include "RunSync.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Route = ShellAppModel::Route;

// An empty library, open for the whole test run.
QSharedPointer<StoreContainer> library() {
    // Constructed before the container and so destroyed after it at exit: the folder is removed
    // only once this reference to the store is gone.
    static QTemporaryDir folder;
    // Opened on the first call; later calls return the same pointer, so a model that compares
    // containers sees one unchanged library.
    static const QSharedPointer<StoreContainer> container =
        StoreContainer::open(folder.filePath(QStringLiteral("Library.store")), {});
    return container;
}

// The filled symbol stands for a microphone in use: a busy dictation or a capturing recording,
// either one being enough. A recording that is busy without capturing, as when paused, keeps the
// plain waveform.
TEST(TrayItem, TheSymbolFollowsTheBusySessions) {
    FakeAppModel model;
    TrayItem item(&model, nullptr);
    EXPECT_EQ(item.symbol(), QStringLiteral("waveform"));
    struct Case {
        const char *name;
        bool dictationBusy;
        bool capturing;
        bool recordingBusy;
        const char *symbol;
    };
    const QList<Case> cases{
        {"dictation", true, false, false, "waveform.circle.fill"},
        {"capturing", false, true, true, "waveform.circle.fill"},
        {"both", true, true, true, "waveform.circle.fill"},
        {"paused recording", false, false, true, "waveform"},
        {"idle", false, false, false, "waveform"},
    };
    // The order matters: "both" comes just before "paused recording", so the symbol must also go
    // back from filled to plain.
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        model.dictation.busy = row.dictationBusy;
        model.recording.capturing = row.capturing;
        model.recording.busy = row.recordingBusy;
        // The fields above were written silently; this signal is what makes the item read them.
        model.announce();
        EXPECT_EQ(item.symbol(), QString::fromUtf8(row.symbol));
    }
}

TEST(TrayItem, ItsQuitAndUpdateEntriesAct) {
    FakeAppModel model;
    FakeUpdateDriver driver;
    Updates updates;
    TrayItem item(&model, &updates);
    // With no driver set, the entry is there under its normal text but cannot be used.
    EXPECT_FALSE(item.updateAction()->isEnabled());
    EXPECT_EQ(item.updateAction()->text(), QStringLiteral("Check for Updates…"));
    // The entry is expected to work once the updater is present, available and ready to check, so
    // all three are set before it is triggered.
    updates.setDriver(&driver);
    updates.setAvailable();
    updates.setCanCheckForUpdates(true);
    EXPECT_TRUE(item.updateAction()->isEnabled());
    item.updateAction()->trigger();
    EXPECT_EQ(driver.userChecks, 1);
    // A ready update changes what the entry offers. The install function does nothing here, as the
    // entry is only read, not triggered again.
    updates.setReadyUpdate(QStringLiteral("3.0"), [] {});
    EXPECT_EQ(item.updateAction()->text(), QStringLiteral("Restart to Update"));

    int quits = 0;
    // The entry only emits a signal and leaves the quitting to its listener, which lets the test
    // count it and carry on.
    QObject::connect(&item, &TrayItem::quitRequested, [&] { ++quits; });
    item.quitAction()->trigger();
    EXPECT_EQ(quits, 1);
}

TEST(TrayItem, TheDictationEntriesFollowTheSessionAndWriteThroughIt) {
    FakeAppModel model;
    TrayItem item(&model, nullptr);
    QAction *enable = item.enableDictationAction();
    QAction *pill = item.idlePillAction();
    QAction *cancel = item.cancelDictationAction();
    EXPECT_EQ(enable->text(), QStringLiteral("Enable Dictation"));
    EXPECT_EQ(pill->text(), QStringLiteral("Show Idle Dictation Pill"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel Dictation"));
    // The dictation part sits between the recording section and "Open Corvane".
    const QList<QAction *> entries = item.menu()->actions();
    // indexOf() gives -1 for an absent entry, and -1 + 1 would then look at entry 0. The test
    // stops here before using the index.
    ASSERT_GE(entries.indexOf(cancel), 0);
    EXPECT_TRUE(entries.indexOf(enable) < entries.indexOf(pill) && entries.indexOf(pill) < entries.indexOf(cancel));
    EXPECT_TRUE(entries.at(entries.indexOf(cancel) + 1)->isSeparator());
    EXPECT_EQ(entries.at(entries.indexOf(cancel) + 2)->text(), QStringLiteral("Open Corvane"));

    struct Case {
        const char *name;
        bool library; // the session has an account only with an open library
        bool enabled;
        bool idlePill;
        bool busy;
        bool pending;
        bool switchUsable;
        bool cancelShown;
    };
    // The enable switch is usable exactly in the rows with an account, yet its check mark shows
    // the stored setting even when it is greyed out: "signed out" is checked but not usable.
    // Cancel needs no account. It shows when the session is busy or holds a recording, so in
    // "signed out with a recording left" the user can still drop it.
    const QList<Case> cases{
        {"signed out", false, true, true, false, false, false, false},
        {"signed out, switched off", false, false, false, false, false, false, false},
        {"idle", true, true, true, false, false, true, false},
        {"switched off, no idle pill", true, false, false, false, false, true, false},
        {"dictating", true, true, false, true, false, true, true},
        {"a recording waits for its text", true, true, true, false, true, true, true},
        {"signed out with a recording left", false, true, true, false, true, false, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The library and the account are set together, because the fake does not work out one
        // from the other.
        model.container = row.library ? library() : nullptr;
        model.dictation.account = row.library;
        model.dictation.enabled = row.enabled;
        model.dictation.idlePill = row.idlePill;
        model.dictation.busy = row.busy;
        model.dictation.pendingRecording = row.pending;
        model.announce();
        EXPECT_TRUE(enable->isVisible());
        EXPECT_TRUE(pill->isVisible());
        EXPECT_EQ(enable->isChecked(), row.enabled);
        EXPECT_EQ(enable->isEnabled(), row.switchUsable);
        EXPECT_EQ(pill->isChecked(), row.idlePill);
        // Usable in every row, signed out included; unlike the enable switch it needs only a
        // session, as the end of this test shows.
        EXPECT_TRUE(pill->isEnabled());
        EXPECT_EQ(cancel->isVisible(), row.cancelShown);
    }

    // Each entry writes through the session; a switch follows what the session kept.
    model.dictation = FakeDictationSession{};
    // The reset above assigned into the same object, so a session pointer handed out earlier still
    // points at it. It also put `account` back to true, which goes with an open library.
    model.container = library();
    model.announce();
    // No announce() follows: the fake's setEnabled() emits nothing, so the check mark has to be
    // right from the trigger alone.
    enable->trigger();
    EXPECT_TRUE(model.dictation.enabled);
    EXPECT_TRUE(enable->isChecked());
    enable->trigger();
    EXPECT_FALSE(model.dictation.enabled);
    pill->trigger();
    EXPECT_FALSE(model.dictation.idlePill);
    EXPECT_FALSE(pill->isChecked());
    model.dictation.busy = true;
    // The entry was hidden while the session was idle; the signal brings it back before it is
    // triggered.
    model.announce();
    cancel->trigger();
    EXPECT_EQ(model.dictation.cancelled, 1);

    // Without a dictation session the switches cannot be used.
    model.sessionsWired = false;
    model.announce();
    EXPECT_FALSE(enable->isEnabled());
    EXPECT_FALSE(pill->isEnabled());
    // `busy` is still true, as the fake's cancel() only counts. The entry is hidden because there
    // is no session to ask.
    EXPECT_FALSE(cancel->isVisible());
}

// The last constructor argument answers whether a status area exists, so both cases run on any
// machine. Only show() asks for a decision: with one it returns true and nothing moves, without
// one it returns false and the menu goes to the window, with a single change signal.
TEST(TrayItem, WithoutAStatusAreaTheMainWindowCarriesTheMenu) {
    FakeAppModel model;
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available);
        TrayItem item(&model, nullptr, nullptr, [available] { return available; });
        EXPECT_FALSE(item.inWindow());
        // Attached before show(), so that the one change made there is counted.
        QSignalSpy moved(&item, &TrayItem::inWindowChanged);
        EXPECT_EQ(item.show(), available);
        EXPECT_EQ(item.inWindow(), !available);
        EXPECT_EQ(moved.count(), available ? 0 : 1);
    }
}

TEST(TrayItem, TheTrayIconIsDrawnForTheStatusAreaAndFollowsTheSymbolThere) {
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available);
        FakeAppModel model;
        TrayItem item(&model, nullptr, nullptr, [available] { return available; });
        // The tray icon is a child of the item and exists from construction, but has no picture
        // until show() finds a status area.
        const auto *tray = item.findChild<QSystemTrayIcon *>();
        ASSERT_NE(tray, nullptr);
        EXPECT_TRUE(tray->icon().isNull());
        item.show();
        EXPECT_EQ(tray->icon().isNull(), !available);
        // The panel is given the symbolic icon's theme name, which it draws in
        // its own colours; the pixmaps stand in where it does not know it.
        EXPECT_EQ(tray->icon().name(),
                  available ? QStringLiteral("com.corvanehq.Corvane-symbolic") : QString());

        // The symbol changes in both cases, since it belongs to the item; the icon follows only
        // where it was drawn. Without a status area it stays null and its name empty.
        model.dictation.busy = true;
        model.announce();
        EXPECT_EQ(item.symbol(), TrayItem::activeSymbol);
        EXPECT_EQ(tray->icon().isNull(), !available);
        EXPECT_EQ(tray->icon().name(),
                  available ? QStringLiteral("com.corvanehq.Corvane-active-symbolic") : QString());
    }
}

TEST(MoveToApplications, OnlyATranslocatedOrReadOnlyCopyWouldBeOffered) {
    using Placement = MoveToApplications::Placement;
    struct Case {
        const char *path;
        bool readOnly;
        Placement placement;
    };
    // Passed in rather than read from the system, so the rows give the same result for any user.
    const QString home = QStringLiteral("/home/ada");
    // The checks have an order. A translocated path wins even on a read-only volume, and read-only
    // wins over the folder, so "/Applications/Corvane.app" is readOnlyVolume when read-only and
    // inApplications otherwise. The folder has to match as a whole name with something inside it:
    // "/ApplicationsOld/Corvane.app" and "/Applications" itself are both elsewhere.
    const QList<Case> cases{
        {"/private/var/folders/x/AppTranslocation/123/d/Corvane.app", false, Placement::translocated},
        {"/private/var/folders/x/AppTranslocation/123/d/Corvane.app", true, Placement::translocated},
        {"/media/disk/Corvane.app", true, Placement::readOnlyVolume},
        {"/Applications/Corvane.app", true, Placement::readOnlyVolume},
        {"/Applications/Corvane.app", false, Placement::inApplications},
        {"/home/ada/Applications/Corvane.app", false, Placement::inApplications},
        {"/home/ada/Downloads/Corvane.app", false, Placement::elsewhere},
        {"/ApplicationsOld/Corvane.app", false, Placement::elsewhere},
        {"/Applications", false, Placement::elsewhere},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.path);
        const Placement placement =
            MoveToApplications::placement(QString::fromUtf8(row.path), row.readOnly, home);
        EXPECT_EQ(placement, row.placement);
        EXPECT_EQ(MoveToApplications::offersMove(placement),
                  placement == Placement::translocated || placement == Placement::readOnlyVolume);
    }
    // No Applications folder to move into on this desktop.
    EXPECT_FALSE(MoveToApplications::offerIfNeeded());
}

// Joins a root model to the fake app model and records the two things it does outwards: making
// sign-in models and opening addresses. The update side is optional, and without it the root model
// gets null.
class RootModelTest : public ::testing::Test {
protected:
    // Each call replaces the root model, as if the view had been rebuilt, while the app model
    // keeps its state. References from an earlier call are dead from then on; use the new one or
    // `m_root`.
    AppRootModel &root(Updates *withUpdates = nullptr) {
        m_root = std::make_unique<AppRootModel>(
            model, withUpdates,
            [this] {
                auto made = std::make_unique<QObject>();
                // Numbered from 1, so a test can tell the second model from the first by name.
                made->setObjectName(QStringLiteral("signIn%1").arg(++madeModels));
                return made;
            },
            [this](const QUrl &url) { openedUrls.append(url); });
        return *m_root;
    }

    FakeAppModel model;
    int madeModels = 0;
    QList<QUrl> openedUrls;
    // As the last member it is destroyed first, while the app model and the lists its callbacks
    // write to are still there.
    std::unique_ptr<AppRootModel> m_root;
};

TEST_F(RootModelTest, ScreensAnswerThroughTheAppModel) {
    AppRootModel &view = root();
    // Without a window there is no frame to wait for, so the start is recorded at once.
    view.appeared();
    // A rebuilt root view (new language, reopened window) does not start it again.
    root().appeared();
    EXPECT_EQ(model.calls, QStringList{"start"});
    // The retry buttons start it again; the storage-error buttons retry or sign in again.
    m_root->retryStart();
    m_root->retryLibrary();
    m_root->signInAgain();
    m_root->finishOnboarding();
    m_root->finishSync();
    // The second "start" can only come from restart(), since the fake's startOnce() stays silent
    // after its first call.
    EXPECT_EQ(model.calls, (QStringList{"start", "start", "retryLibrary", "signInAgain", "finishOnboarding",
                                        "finishSync"}));
}

// The start's work waits for the window's first frame, so it does not hold the window back.
TEST_F(RootModelTest, AShownWindowStartsTheAppModelAfterItsFirstFrame) {
    QQuickWindow window;
    window.resize(320, 200);
    window.show();
    // Set up before the root model is told about the window, so the frame that lets the start go
    // ahead is counted.
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    AppRootModel &view = root();
    QSignalSpy shown(&view, &AppRootModel::firstFrameShownChanged);
    view.appeared(&window);
    // Nothing may have started by the time appeared() returns; the start needs a frame, and that
    // arrives only while waiting below.
    EXPECT_TRUE(model.calls.isEmpty());
    EXPECT_FALSE(view.firstFrameShown());
    ASSERT_TRUE(waitUntil([&] { return !model.calls.isEmpty(); }));
    EXPECT_EQ(model.calls, QStringList{"start"});
    EXPECT_GE(frames.count(), 1);
    // What the window's first frame did without is made now, once.
    EXPECT_TRUE(view.firstFrameShown());
    // A further call, this time without a window, must not report the first frame again: the count
    // stays at 1.
    view.appeared();
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(RootModelTest, TheMaintenanceMessageIsShownAsReceived) {
    AppRootModel &view = root();
    // The app's own text is used only while the model has no message.
    EXPECT_EQ(view.maintenanceDescription(),
              QStringLiteral("Corvane is undergoing maintenance. Please try again shortly."));
    // The first message is full of format marks and the second looks like a text key. Both must
    // come out letter for letter, neither formatted nor looked up. No signal is sent in between,
    // so the description is read from the model on each call.
    for (const QString &message : {QStringLiteral("50% done %@ %d"), QStringLiteral("mac.app.tryAgain")}) {
        model.maintenance = message;
        EXPECT_EQ(view.maintenanceDescription(), message);
    }
}

TEST_F(RootModelTest, UpdateNowChecksWhereAnUpdaterCanElseOpensTheWebsite) {
    Updates updates;
    FakeUpdateDriver driver;
    AppRootModel &view = root(&updates);
    // An Updates object alone is not enough: it has no driver yet, so the website opens.
    view.updateNow();
    EXPECT_EQ(openedUrls, QList<QUrl>{Website::root()});
    EXPECT_EQ(Website::root().path(), QStringLiteral("/"));
    EXPECT_EQ(Website::faq().path(), QStringLiteral("/en/faq/"));
    EXPECT_EQ(Website::terms().path(), QStringLiteral("/en/terms.html"));
    EXPECT_EQ(Website::privacy().path(), QStringLiteral("/en/privacy.html"));
    EXPECT_EQ(Website::root().scheme(), QStringLiteral("https"));

    updates.setDriver(&driver);
    updates.setAvailable();
    updates.setCanCheckForUpdates(true);
    view.updateNow();
    EXPECT_EQ(driver.userChecks, 1);
    // Still the one address from before: a check that was started does not open the website as
    // well.
    EXPECT_EQ(openedUrls.size(), 1);

    // A ready update while busy cannot install: the website instead.
    int installs = 0;
    // With checking turned off, only the ready update or the website is left. While busy the
    // website opens, making two addresses; once no longer busy the same ready update installs,
    // making one install.
    updates.setCanCheckForUpdates(false);
    updates.setReadyUpdate(QStringLiteral("2.0"), [&] { ++installs; });
    updates.setBusy(true);
    view.updateNow();
    EXPECT_EQ(openedUrls.size(), 2);
    updates.setBusy(false);
    view.updateNow();
    EXPECT_EQ(installs, 1);
}

TEST_F(RootModelTest, EachVisitOfTheAuthenticationRouteGetsANewSignInModel) {
    AppRootModel &view = root();
    EXPECT_EQ(view.authenticationModel(), nullptr);
    model.setState(Route::Authentication);
    // A QPointer turns null when its object is deleted, which lets the test see the old model go.
    QPointer<QObject> first = view.authenticationModel();
    ASSERT_TRUE(first);
    // A change signal on the same route is not a new visit, so the user's half-filled sign-in
    // keeps its model.
    model.announce();
    EXPECT_EQ(view.authenticationModel(), first.data());
    model.setState(Route::Home);
    model.setState(Route::Authentication);
    ASSERT_NE(view.authenticationModel(), nullptr);
    // Compared by name, since a new object may be given the address of a deleted one.
    EXPECT_EQ(view.authenticationModel()->objectName(), QStringLiteral("signIn2"));
    // The old model need not be gone at once, so the test waits for it instead of checking
    // straight away.
    waitUntil([&] { return first.isNull(); });
    EXPECT_TRUE(first.isNull());

    view.authenticated(true, QStringLiteral("Ada’s iMac"));
    // The empty name has to reach the app model as no device at all: the fake then writes "-",
    // where an empty string would give "didAuthenticate(false,)".
    view.authenticated(false, QString());
    EXPECT_EQ(model.calls, (QStringList{"didAuthenticate(true,Ada’s iMac)", "didAuthenticate(false,-)"}));
}

TEST_F(RootModelTest, AlertsShowOnTheirRouteUntilDismissed) {
    AppRootModel &view = root();
    // Both notices are set before the route changes, so a single signal brings them. Each then
    // waits for its own place: the session notice for the authentication route, the device notice
    // for home with an open library.
    model.sessionEnded = true;
    model.signedOutDevice = QStringLiteral("Ada’s MacBook");
    model.setState(Route::Home);
    EXPECT_FALSE(view.sessionExpiredAlertVisible());
    // Home without an open library shows nothing, not even the alert.
    EXPECT_FALSE(view.signedOutDeviceAlertVisible());
    model.container = library();
    model.announce();
    EXPECT_TRUE(view.signedOutDeviceAlertVisible());
    EXPECT_EQ(view.signedOutDeviceTitle(),
              QStringLiteral("You were signed out on Ada’s MacBook to sign in here."));
    view.dismissSignedOutDevice();
    EXPECT_FALSE(view.signedOutDeviceAlertVisible());

    model.setState(Route::Authentication);
    EXPECT_TRUE(view.sessionExpiredAlertVisible());
    view.dismissSessionExpired();
    // Dismissing clears the flag in the app model, not just in the view, so a rebuilt root view
    // would not show the alert again.
    EXPECT_FALSE(model.sessionEnded);
    EXPECT_FALSE(view.sessionExpiredAlertVisible());

    // A damaged library set aside: told while it is downloaded again, or at home after.
    model.replacedLibrary = true;
    model.announce();
    // The route is still authentication here, where this notice is held back.
    EXPECT_FALSE(view.libraryReplacedAlertVisible());
    for (const Route route : {Route::Sync, Route::Home}) {
        model.setState(route);
        EXPECT_TRUE(view.libraryReplacedAlertVisible()) << int(route);
    }
    view.dismissLibraryReplaced();
    EXPECT_FALSE(model.replacedLibrary);
    EXPECT_FALSE(view.libraryReplacedAlertVisible());
}

// Without a keyring that keeps the token, the user hears once per run, once
// signed in, that sign-in lasts for this run only.
TEST_F(RootModelTest, TheKeyringNoticeShowsOnceAfterSignInWhenTheTokenWillNotSurvive) {
    struct Case {
        const char *name;
        bool survives;
        bool refusedLater;
        bool shown;
    };
    // The last column follows from the two before it: the notice is due if the token was never
    // kept or stopped being kept after sign-in. "Refused while signed in" starts out fine and
    // changes later.
    const Case cases[] = {
        {"kept", true, false, false},
        {"not kept", false, false, true},
        {"refused while signed in", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setState(Route::Authentication);
        // A new root model for each row stands for a new run, so the once-per-run memory of the
        // row before does not count.
        AppRootModel &view = root();
        bool survives = c.survives;
        view.setTokenSurvivesRestart([&survives] { return survives; });
        // On the authentication route nobody is signed in yet, so the notice waits even when the
        // token will not be kept.
        EXPECT_FALSE(view.keyringNoticeVisible());
        view.authenticated(false, QString());
        model.setState(Route::Sync);
        if (c.refusedLater) {
            survives = false;
            // The callback is only asked, it does not report by itself; this call tells the root
            // model that the answer may have changed.
            view.keyringChanged();
        }
        EXPECT_EQ(view.keyringNoticeVisible(), c.shown);
        view.dismissKeyringNotice();
        EXPECT_FALSE(view.keyringNoticeVisible());
        // Once per run: not again on the next route, sign-out or sign-in.
        model.setState(Route::Home);
        model.setState(Route::Authentication);
        model.setState(Route::Home);
        // In two of the rows the token is still not kept at this point, yet the notice stays away
        // because it was already dismissed.
        view.keyringChanged();
        EXPECT_FALSE(view.keyringNoticeVisible());
    }
}

TEST_F(RootModelTest, LaterScreensAreNamedPlaceholdersExceptTheFirstDownload) {
    AppRootModel &view = root();
    struct Case {
        Route route;
        bool syncModel;
        bool library;
        const char *name;
    };
    // Only two rows have a name: onboarding, and home with an open library. Sync has none with or
    // without its model, and home without a library stays blank. No home factory is set in this
    // test, which is why home shows a placeholder at all.
    const QList<Case> cases{
        {Route::Startup, false, false, ""},        {Route::Onboarding, false, false, "Onboarding"},
        {Route::Sync, false, false, ""},           {Route::Sync, true, false, ""},
        {Route::Home, false, false, ""},           {Route::Home, false, true, "Home"},
        {Route::Authentication, false, false, ""},
    };
    for (const Case &row : cases) {
        model.syncModel = row.syncModel;
        model.container = row.library ? library() : QSharedPointer<StoreContainer>();
        model.setState(row.route);
        EXPECT_EQ(view.placeholderName(), QString::fromUtf8(row.name)) << int(row.route);
        // Only the sync route hands its model to the screen.
        const bool bindsSyncModel = row.route == Route::Sync && row.syncModel;
        // Compared by address: the screen must get the app model's own object.
        EXPECT_EQ(view.syncViewModel(), bindsSyncModel ? &model.syncModelObject : nullptr) << int(row.route);
    }
}

TEST_F(RootModelTest, HomeGetsOneMainWindowModelPerOpenLibrary) {
    AppRootModel &view = root();
    QList<QSharedPointer<StoreContainer>> made;
    // Keeps each container it was given, so the size of the list is the number of models made, and
    // the name carries that number.
    view.setHomeModelFactory([&](QSharedPointer<StoreContainer> container) {
        made.append(container);
        auto home = std::make_unique<QObject>();
        home->setObjectName(QStringLiteral("home%1").arg(made.size()));
        return home;
    });
    EXPECT_EQ(view.homeViewModel(), nullptr);
    // Set before the route, so the first signal for home already finds an open library.
    model.container = library();
    model.setState(Route::Home);
    ASSERT_NE(view.homeViewModel(), nullptr);
    QPointer<QObject> first = view.homeViewModel();
    EXPECT_EQ(view.placeholderName(), QString()); // the real window, no placeholder
    model.announce();
    EXPECT_EQ(view.homeViewModel(), first.data()); // the same library keeps its model
    EXPECT_EQ(made.size(), 1);

    // Leaving home drops it; coming back makes a fresh one.
    model.setState(Route::Authentication);
    EXPECT_EQ(view.homeViewModel(), nullptr);
    // Deletion may come later than the route change, so the test waits for the pointer to clear.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    model.setState(Route::Home);
    ASSERT_NE(view.homeViewModel(), nullptr);
    // The container has not changed since the first visit, so it is the return to home that calls
    // for a new model, not a new library.
    EXPECT_EQ(view.homeViewModel()->objectName(), QStringLiteral("home2"));
}

} // namespace

// One desktop id names the app everywhere the desktop looks for it: the
// desktop entry's file and icon, the application (its Wayland app id), the
// windows' icon, the notifications' hint and the status-area icons.
TEST(DesktopIdentity, OneIdForTheEntryTheWindowsTheNotificationsAndTheTray) {
    const QString id = DesktopIdentity::desktopId;
    // The macro has to be a string literal, since it is joined with "/" at compile time. The file
    // name itself is part of the check: it must be the id plus ".desktop".
    QFile entry(QStringLiteral(CORVANE_PACKAGING_DIR "/") + id + QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << qPrintable(entry.fileName());
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // Compares whole lines, so an id with anything after it would not match.
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=") + id));

    DesktopIdentity::apply();
    EXPECT_EQ(QGuiApplication::desktopFileName(), id);
    DesktopIdentity::applyWindowIcon();
    const QIcon window = QGuiApplication::windowIcon();
    EXPECT_EQ(window.name(), id);
    // Drawn even where the icon is not installed (from the app's resources).
    EXPECT_FALSE(window.pixmap(16, 16).isNull());
    EXPECT_FALSE(window.pixmap(256, 256).isNull());
    // The sizes handed to the window manager with each window are the small
    // drawings only, not the 256 and 512 pixel ones the theme also has.
    const QList<QSize> offered = window.availableSizes();
    EXPECT_TRUE(offered.contains(QSize(16, 16)) && offered.contains(QSize(128, 128)));
    // The full icon still has the 512 pixel drawing, so the limit below concerns the window icon
    // alone and is not due to a lack of large drawings.
    EXPECT_TRUE(DesktopIdentity::appIcon().availableSizes().contains(QSize(512, 512)));
    for (const QSize &size : offered) {
        EXPECT_LE(size.width(), 128) << size.width();
    }

    // Entry 6 is the hints map in the argument order of the desktop's Notify call. The empty
    // request still has to carry the id there.
    const QVariantMap hints = DBusNotificationPresenter::notifyArguments({}, {}, false).at(6).toMap();
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), id);

    for (const bool active : {false, true}) {
        const QIcon tray = DesktopIdentity::trayIcon(active);
        // The idle and the active icon share the id in front and "-symbolic" at the end; the
        // active one differs in between, as in "-active-symbolic".
        EXPECT_TRUE(tray.name().startsWith(id) && tray.name().endsWith(QLatin1String("-symbolic")))
            << qPrintable(tray.name());
        EXPECT_FALSE(tray.pixmap(22, 22).isNull()) << qPrintable(tray.name());
    }
    // Both values belong to the whole process, so they are cleared for the tests that run after
    // this one.
    QGuiApplication::setDesktopFileName({});
    QGuiApplication::setWindowIcon({});
}
