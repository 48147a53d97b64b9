/*
 * Loads the real main and settings windows from QML over fake models and checks what is shown and
 * where clicks and keys lead. A test changes the fake app model, AppRootModel passes the state to
 * QML, and an action comes back as an entry in `calls`, a URL in `opened`, or a question to the
 * coordinator's quit guard, whose terminate hook merely counts. Updates reach the window through
 * the event loop, so tests wait for a condition or settle before they look. The theme tests load a
 * fresh window for each row and use a shared theme of their own.
 */
#include "ShellFakes.h"

#include "account/AuthenticationRepositoryProtocol.h"
#include "account/AuthenticationViewModel.h"
#include "account/DefaultsSessionStore.h"
#include "account/WebSignInSession.h"
#include "app/AppRootModel.h"
#include "app/MenuEntries.h"
#include "app/NotesPageSource.h"
#include "app/NotificationCoordinator.h"
#include "app/TrayItem.h"
#include "app/Updates.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/store/StoreContainer.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "platform/web_auth/MemoryWebAuthBrowser.h"
#include "services/FakePermissionManager.h"
#include "settings/SettingsWindowModel.h"

#include "QmlHarness.h"
#include "RunSync.h"

#include <QAction>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Statically linked QML modules have to be imported by name; without this the linker can drop them
// and the engine would not find the modules the windows import.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ServicesPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SyncPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_OnboardingPlugin)

namespace {

using Route = ShellAppModel::Route;

// Lets a sign-in model exist without a server. Preparing finishes at once, since the tests only
// look at the sign-in screen and never complete a sign-in.
struct IdleRepository : AuthenticationRepositoryProtocol {
    QCoro::Task<void> prepareSignIn() override { co_return; }
    // Without a co_return this is an ordinary function and not a coroutine, so the error is thrown
    // by the call itself, before a task exists.
    QCoro::Task<LoginResponseData> exchangeWebCode(QString, QString, CancelToken) override {
        throw AppError(QStringLiteral("unused"));
    }
};

// What a sign-in model of the test runs on: an in-memory browser; owned by the model.
struct SignInParts : QObject {
    MemoryWebAuthBrowser browser;
    IdleRepository repository;
    // Built from the browser above, so the browser has to stay declared before it. A request for n
    // bytes is answered with n times 'x', which makes what the session derives from them the same
    // in each run.
    WebSignInSession session{browser,
                             [](int count) { return std::optional<QByteArray>(QByteArray(count, 'x')); },
                             QStringLiteral("https://auth.example.test/authorize")};
};

class MainWindowTest : public ::testing::Test, protected DelegateBasics {
protected:
    MainWindowTest() {
        NotificationCoordinator::Dependencies deps = dependencies();
        // Counting stands in for quitting; ending the process here would end the test run.
        deps.terminate = [this] {
            ++terminated;
        };
        coordinator = std::make_unique<NotificationCoordinator>(std::move(deps));
        // The guard watches the recording inside the fake app model, so a test that sets
        // model.recording.busy changes the coordinator's answer directly.
        coordinator->setRecordingSession(&model.recording);
        root = std::make_unique<AppRootModel>(
            model, &updates,
            [this] {
                // The parts come first because the sign-in model takes pointers to them, and then
                // become its children. QObject deletes children in its base destructor, after the
                // sign-in model's own members are gone, so the pointers stay valid as long as they
                // can be used.
                auto *parts = new SignInParts;
                auto signInModel =
                    std::make_unique<AuthenticationViewModel>(&parts->repository, &parts->session);
                parts->setParent(signInModel.get());
                // Kept only for looking at; ownership moves to the caller with the returned
                // pointer.
                signIn = signInModel.get();
                return std::unique_ptr<QObject>(std::move(signInModel));
            },
            [this](const QUrl &url) { opened.append(url); });
        UiKit::prepare(harness.engine());
    }

    // Gives null when loading fails or the root object is not a window, with the QML errors added
    // to the test output in the first case. Callers assert on the result before using it.
    QQuickWindow *load() {
        QObject *made = harness.load(
            QUrl(QStringLiteral("qrc:/Corvane/App/qml/MainWindow.qml")),
            {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())},
             {QStringLiteral("coordinator"), QVariant::fromValue<QObject *>(coordinator.get())}});
        EXPECT_NE(made, nullptr) << harness.errors().join('\n').toStdString();
        return qobject_cast<QQuickWindow *>(made);
    }
    // The condition never holds, so the event loop runs for the full 30 ms and the false result is
    // expected. Meant for places without one condition to wait for; where there is one, waitUntil
    // is quicker and steadier.
    void settle() {
        waitUntil([] { return false; }, std::chrono::milliseconds(30));
    }
    // Null means missing or hidden alike, so a check against null does not tell whether a screen
    // was unloaded or just not shown.
    QQuickItem *visibleItem(const char *name) {
        auto *item = harness.find<QQuickItem>(QString::fromUtf8(name));
        return item && item->isVisible() ? item : nullptr;
    }
    // Clicks button `name` of the screen called `screen`.
    void click(const char *screen, const char *name) {
        // The search starts at the screen because several screens use the same button name, such
        // as "primaryButton". The clicked signal is raised directly, so this checks what a button
        // does, not that a pointer can reach it. A failed assertion here leaves only this helper;
        // the calling test goes on.
        QObject *parent = harness.find<QObject>(QString::fromUtf8(screen));
        ASSERT_NE(parent, nullptr) << screen;
        QObject *button = parent->findChild<QObject *>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        QMetaObject::invokeMethod(button, "clicked");
        settle();
    }
    // A missing screen or item gives an empty string, so a comparison with real text fails with a
    // readable message and not a crash.
    QString textOf(const char *screen, const char *name) {
        QObject *parent = harness.find<QObject>(QString::fromUtf8(screen));
        QObject *item = parent ? parent->findChild<QObject *>(QString::fromUtf8(name)) : nullptr;
        return item ? item->property("text").toString() : QString();
    }
    // Returns a plain QObject, since tests read an alert's state through properties and answer it
    // by raising its signals.
    QObject *alert(const char *name) { return harness.find<QObject>(QString::fromUtf8(name)); }

    FakeAppModel model;
    Updates updates;
    std::unique_ptr<NotificationCoordinator> coordinator;
    std::unique_ptr<AppRootModel> root;
    // Null until a route first needs the sign-in screen and the factory runs. The pointer does not
    // own the model.
    AuthenticationViewModel *signIn = nullptr;
    QList<QUrl> opened;
    int terminated = 0;
    // Declared last so that the window goes first on destruction, while the models its bindings
    // read are still there.
    QmlHarness harness;
};

TEST_F(MainWindowTest, OpensAsCorvaneAtItsSizesAndStartsTheAppModel) {
    QQuickWindow *window = load();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Corvane"));
    EXPECT_EQ(window->size(), QSize(1180, 760));
    EXPECT_EQ(window->minimumSize(), QSize(900, 620));
    // The first frame shows the start-up screen; the menu bar comes after it,
    // in the room kept for it.
    EXPECT_NE(visibleItem("startupScreen"), nullptr);
    // The first frame may already have been drawn when load() returns, and then the menu bar may
    // rightly exist; its absence can be checked only before that.
    if (!root->firstFrameShown()) {
        EXPECT_EQ(harness.find<QObject>(QStringLiteral("menuBar")), nullptr);
    }
    auto *screen = harness.find<QQuickItem>(QStringLiteral("routeScreen"));
    ASSERT_NE(screen, nullptr);
    // Noted before the menu bar appears. Afterwards the screen must sit at the same height and the
    // bar must be exactly as tall as the gap above it, or the content would jump when the bar
    // comes in.
    const qreal screenTop = screen->mapToScene({0, 0}).y();
    ASSERT_TRUE(waitUntil([&] { return !model.calls.isEmpty(); }));
    // Compares the whole list, so a second start or another call in between would fail here as
    // well.
    EXPECT_EQ(model.calls, QStringList{"start"});
    ASSERT_TRUE(waitUntil([&] { return visibleItem("menuBar") != nullptr; }));
    EXPECT_EQ(screen->mapToScene({0, 0}).y(), screenTop);
    EXPECT_EQ(visibleItem("menuBar")->height(), screenTop);
    EXPECT_NE(visibleItem("startupScreen"), nullptr);
    EXPECT_NE(visibleItem("appLogo"), nullptr);
    harness.grab(QStringLiteral("app-startup"));
}

// One window goes through the routes in turn, so each step also shows that a new route can replace
// the one before. What a screen needs is set on the model before setState(), so it is there when
// the screen appears.
TEST_F(MainWindowTest, EachRouteShowsItsScreen) {
    ASSERT_NE(load(), nullptr);
    // The percent sign and brackets show that the message reaches the screen as it is and is not
    // treated as a format.
    model.maintenance = QStringLiteral("Back at 10:00 (100% sure)");
    model.setState(Route::Maintenance);
    settle();
    ASSERT_NE(visibleItem("maintenanceScreen"), nullptr);
    EXPECT_EQ(textOf("maintenanceScreen", "unavailableDescription"),
              QStringLiteral("Back at 10:00 (100% sure)"));
    harness.grab(QStringLiteral("app-maintenance"));
    click("maintenanceScreen", "primaryButton");
    EXPECT_EQ(model.calls.last(), QStringLiteral("start"));

    model.setState(Route::ForceUpdate);
    settle();
    ASSERT_NE(visibleItem("forceUpdateScreen"), nullptr);
    harness.grab(QStringLiteral("app-force-update"));
    click("forceUpdateScreen", "primaryButton");
    // The address goes to the function given to AppRootModel, so no browser opens during the test.
    EXPECT_EQ(opened.size(), 1);

    model.setState(Route::StorageError);
    settle();
    ASSERT_NE(visibleItem("storageErrorScreen"), nullptr);
    harness.grab(QStringLiteral("app-storage-error"));
    click("storageErrorScreen", "primaryButton");
    EXPECT_EQ(model.calls.last(), QStringLiteral("retryLibrary"));

    model.setState(Route::Onboarding);
    settle();
    ASSERT_NE(visibleItem("onboardingScreen"), nullptr);
    harness.grab(QStringLiteral("app-onboarding"));
    click("onboardingScreen", "skipButton");
    EXPECT_EQ(model.calls.last(), QStringLiteral("finishOnboarding"));

    // Set before the route changes, so the sign-in screen comes up with the alert already over it.
    model.sessionEnded = true;
    model.setState(Route::Authentication);
    settle();
    ASSERT_NE(signIn, nullptr);
    EXPECT_NE(visibleItem("browserButton"), nullptr);
    EXPECT_TRUE(alert("sessionExpiredAlert")->property("visible").toBool());
    harness.grab(QStringLiteral("app-authentication-session-expired"));
    QMetaObject::invokeMethod(alert("sessionExpiredAlert"), "confirmed");
    settle();
    // Confirming has to clear the flag in the model and not just hide the alert; a flag left set
    // would bring the alert back with the next change.
    EXPECT_FALSE(model.sessionEnded);
    EXPECT_FALSE(root->sessionExpiredAlertVisible());
    harness.grab(QStringLiteral("app-authentication"));

    // Sync without its model shows nothing; home with a library shows its screen.
    model.setState(Route::Sync);
    settle();
    EXPECT_EQ(visibleItem("placeholderScreen"), nullptr);
    EXPECT_EQ(visibleItem("browserButton"), nullptr);
    // The route stays the same here. announce() reports the changed flag, and the alert has to
    // appear over the current screen without a route change.
    model.replacedLibrary = true;
    model.announce();
    settle();
    EXPECT_TRUE(alert("libraryReplacedAlert")->property("visible").toBool());
    harness.grab(QStringLiteral("app-sync-library-replaced"));
    QMetaObject::invokeMethod(alert("libraryReplacedAlert"), "confirmed");
    settle();
    EXPECT_FALSE(model.replacedLibrary);

    QTemporaryDir folder;
    // Home needs an open library to show its screen, so a store is created in a temporary folder
    // before the route is set.
    model.container = StoreContainer::open(folder.filePath(QStringLiteral("Library.store")), {});
    model.signedOutDevice = QStringLiteral("Ada’s iMac");
    model.setState(Route::Home);
    settle();
    EXPECT_EQ(textOf("placeholderScreen", "placeholderName"), QStringLiteral("Home"));
    EXPECT_TRUE(alert("signedOutDeviceAlert")->property("visible").toBool());
    harness.grab(QStringLiteral("app-home-signed-out-device"));
    QMetaObject::invokeMethod(alert("signedOutDeviceAlert"), "confirmed");
    settle();
    EXPECT_FALSE(model.signedOutDevice.has_value());
    EXPECT_FALSE(root->signedOutDeviceAlertVisible());
}

TEST_F(MainWindowTest, WithoutAStatusAreaTheMenuBarOpensTheStatusAreaMenu) {
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    Theme::setShared(&theme);
    // Runs before `theme` is destroyed, being declared after it, so the shared pointer never
    // refers to a dead theme when the test ends early on an assertion.
    const auto noTheme = qScopeGuard([] { Theme::setShared(nullptr); });
    model.dictation.enabled = true;
    // A pending recording is what puts "Cancel Dictation" into the menu; the expected list below
    // depends on it.
    model.dictation.pendingRecording = true;

    struct Case {
        const char *scheme;
        bool statusArea;
    };
    // The row with a status area checks only that the button stays hidden. The other two go
    // through the menu, once in each scheme.
    for (const Case &row : {Case{"light", true}, Case{"light", false}, Case{"dark", false}}) {
        SCOPED_TRACE(std::string(row.scheme) + (row.statusArea ? " with a status area" : " without"));
        themeDefaults.set(Theme::appearanceKey, QString::fromUtf8(row.scheme));
        theme.refresh();
        TrayItem item(&model, &updates, nullptr, [&row] { return row.statusArea; });
        item.show();
        // Declared after the tray item it shows, so the window is gone before the item whose
        // entries it displays.
        QmlHarness view;
        UiKit::prepare(view.engine());
        QStringList warnings;
        view.collectWarnings(warnings);
        QObject *made =
            view.load(QUrl(QStringLiteral("qrc:/Corvane/App/qml/MainWindow.qml")),
                      {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())},
                       {QStringLiteral("coordinator"), QVariant::fromValue<QObject *>(coordinator.get())},
                       {QStringLiteral("statusMenu"), QVariant::fromValue<QObject *>(&item)}});
        ASSERT_NE(made, nullptr) << view.errors().join('\n').toStdString();
        // The menu bar, which holds the button, comes after the window's first frame.
        ASSERT_TRUE(waitUntil([&] { return view.find<QQuickItem>(QStringLiteral("statusMenuButton")); }));
        auto *button = view.find<QQuickItem>(QStringLiteral("statusMenuButton"));
        // With a status area the button is still created but hidden, which is why the wait above
        // looks for its existence and not its visibility.
        EXPECT_EQ(button->isVisible(), !row.statusArea);
        if (row.statusArea) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
            continue;
        }
        QMetaObject::invokeMethod(button, "clicked");
        QObject *menu = view.find<QObject>(QStringLiteral("statusMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));

        // The desktop menu's shown entries, in its order, with its states.
        const QStringList expected{"Enable Dictation", "Show Idle Dictation Pill", "Cancel Dictation",
                                   "Open Corvane",     "Check for Updates…",       "Settings…",
                                   "Quit Corvane"};
        QStringList shown;
        for (int i = 0;; ++i) {
            // Entries are named by position from 0, so the first number without an entry ends the
            // list.
            QQuickItem *entry = view.findVisual(QStringLiteral("statusMenuEntry-%1").arg(i));
            if (!entry) {
                break;
            }
            shown << entry->property("text").toString();
            // The same position must mean the same entry in both lists, so the two are compared
            // pair by pair: enabled state and check mark have to agree.
            const QAction *action = item.windowEntries()->actions().at(i);
            EXPECT_EQ(entry->isEnabled(), action->isEnabled()) << action->text().toStdString();
            EXPECT_EQ(entry->property("isOn").toBool(), action->isChecked()) << action->text().toStdString();
        }
        EXPECT_EQ(shown, expected);
        QQuickItem *enable = view.findVisual(QStringLiteral("statusMenuEntry-0"));
        EXPECT_TRUE(enable->property("isOn").toBool());
        // Entry 3 is "Open Corvane", the first one after the three dictation entries, so the
        // dividing line belongs above it.
        EXPECT_TRUE(view.findVisual(QStringLiteral("statusMenuEntry-3"))->property("separatorBefore").toBool());
        QTest::qWait(200);
        EXPECT_FALSE(view.grab(QStringLiteral("app/main-window-status-menu-") + row.scheme).isEmpty());

        // An entry acts as the desktop menu's does; a dictation that ends takes its cancel away.
        QMetaObject::invokeMethod(view.findVisual(QStringLiteral("statusMenuEntry-2")), "clicked");
        EXPECT_EQ(model.dictation.cancelled, 1);
        model.dictation.pendingRecording = false;
        model.announce();
        // Seven entries become six: with nothing pending, "Cancel Dictation" leaves the list.
        EXPECT_EQ(item.windowEntries()->rowCount(), expected.size() - 1);
        // The model is shared by the rows, so the pending recording is put back and the counter
        // cleared; otherwise the dark row would miss an entry and count two cancellations.
        model.dictation.pendingRecording = true;
        model.dictation.cancelled = 0;
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

// The menu bar and its menus are drawn in the app's light or dark colours,
// whatever the desktop's palette is.
TEST_F(MainWindowTest, TheMenuBarFollowsTheAppsScheme) {
    MemoryDefaults themeDefaults;
    // Stays the same for both schemes, so a colour that followed the desktop would fail in at
    // least one of them if the two schemes differ in it.
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    Theme::setShared(&theme);
    const auto noTheme = qScopeGuard([] { Theme::setShared(nullptr); });
    for (const char *scheme : {"light", "dark"}) {
        SCOPED_TRACE(scheme);
        themeDefaults.set(Theme::appearanceKey, QString::fromUtf8(scheme));
        // Has the theme take up the new setting before the window is loaded, so the first colours
        // drawn are already those of this row.
        theme.refresh();
        QmlHarness view;
        UiKit::prepare(view.engine());
        QStringList warnings;
        view.collectWarnings(warnings);
        QObject *made =
            view.load(QUrl(QStringLiteral("qrc:/Corvane/App/qml/MainWindow.qml")),
                      {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())},
                       {QStringLiteral("coordinator"), QVariant::fromValue<QObject *>(coordinator.get())}});
        ASSERT_NE(made, nullptr) << view.errors().join('\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return view.find<QQuickItem>(QStringLiteral("menuBar")); }));
        auto *bar = view.find<QQuickItem>(QStringLiteral("menuBar"));
        auto *barBackground = bar->property("background").value<QQuickItem *>();
        ASSERT_NE(barBackground, nullptr);
        // Compared with the theme's own colours and not fixed values, so a changed palette needs
        // no change here. The bar uses the window background, the opened menu the card colour.
        EXPECT_EQ(barBackground->property("color").value<QColor>(), theme.colors()->background());

        QObject *fileMenu = view.find<QObject>(QStringLiteral("menuFile"));
        ASSERT_NE(fileMenu, nullptr);
        QMetaObject::invokeMethod(fileMenu, "open");
        // In Qt Quick Controls a popup counts as opened only after its enter transition has ended,
        // so this wait covers the animation too.
        ASSERT_TRUE(waitUntil([&] { return fileMenu->property("opened").toBool(); }));
        auto *menuBackground = fileMenu->property("background").value<QQuickItem *>();
        ASSERT_NE(menuBackground, nullptr);
        EXPECT_EQ(menuBackground->property("color").value<QColor>(), theme.colors()->card());
        QTest::qWait(200);
        EXPECT_FALSE(view.grab(QStringLiteral("app/main-window-menu-bar-") + scheme).isEmpty());
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

// A menu of the bar, opened and closed with the pointer and the keys, gives
// the keys back to the screen (the onboarding's Return and Escape), but not
// those of an alert that opened meanwhile.
TEST_F(MainWindowTest, AClosedMenuGivesTheKeysBackToTheScreen) {
    QQuickWindow *window = load();
    ASSERT_NE(window, nullptr);
    // Key events depend on the active window, and an item has active focus only inside one, so the
    // focus checks below mean nothing until this window is active.
    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window; }));
    ASSERT_TRUE(waitUntil([&] { return harness.find<QQuickItem>(QStringLiteral("menuBar")); }));
    auto *screen = harness.find<QQuickItem>(QStringLiteral("routeScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->hasActiveFocus(); }));
    QObject *bar = harness.find<QObject>(QStringLiteral("menuBar"));
    QQuickItem *fileEntry = nullptr;
    // Asks the bar for its first entry, File, whose place on screen is needed for a real click.
    // Raising a signal would skip the pointer's effect on focus, which is what is tested.
    QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem *, fileEntry), Q_ARG(int, 0));
    ASSERT_NE(fileEntry, nullptr);
    QObject *fileMenu = harness.find<QObject>(QStringLiteral("menuFile"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      fileEntry->mapToScene({fileEntry->width() / 2, fileEntry->height() / 2}).toPoint());
    ASSERT_TRUE(waitUntil([&] { return fileMenu->property("opened").toBool(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    // A popup stays visible during its exit transition, so this waits for the real end of closing.
    // The focus may return slightly later, hence the separate wait after it.
    ASSERT_TRUE(waitUntil([&] { return !fileMenu->property("visible").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return screen->hasActiveFocus(); }, std::chrono::seconds(2)));

    // A menu that finishes closing after an alert opened leaves the keys with
    // the alert: its Escape still answers it.
    QMetaObject::invokeMethod(fileMenu, "open");
    ASSERT_TRUE(waitUntil([&] { return fileMenu->property("opened").toBool(); }));
    // A busy recording makes Ctrl+Q raise the alert while the File menu is still open. The menu is
    // then closed under it, which is the moment it could wrongly pass the focus to the screen.
    model.recording.busy = true;
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    QObject *quitAlert = alert("quitAlert");
    ASSERT_NE(quitAlert, nullptr);
    ASSERT_TRUE(waitUntil([&] { return quitAlert->property("opened").toBool(); }));
    QMetaObject::invokeMethod(fileMenu, "close");
    ASSERT_TRUE(waitUntil([&] { return !fileMenu->property("visible").toBool(); }));
    settle();
    // If the closing menu had taken the focus, this Escape would go to the screen and the alert
    // would stay. The count of 0 afterwards shows that Escape keeps the app open and does not
    // confirm the loss.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !quitAlert->property("visible").toBool(); }, std::chrono::seconds(2)));
    EXPECT_EQ(terminated, 0);
}

TEST_F(MainWindowTest, CtrlQAsksTheQuitGuard) {
    QQuickWindow *window = load();
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window; }));

    // First half: a running recording. Ctrl+Q brings up the recorder and the alert but ends
    // nothing; only the confirmation discards the recording and terminates, once each.
    model.recording.busy = true;
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_EQ(model.recording.panelShown, 1);
    QObject *quitAlert = alert("quitAlert");
    ASSERT_NE(quitAlert, nullptr);
    EXPECT_TRUE(quitAlert->property("visible").toBool());
    EXPECT_TRUE(quitAlert->property("losing").toBool());
    waitUntil([] { return false; }, std::chrono::milliseconds(300)); // the alert's fade-in
    harness.grab(QStringLiteral("app-quit-lose-recording"));
    EXPECT_EQ(terminated, 0);
    QMetaObject::invokeMethod(quitAlert, "confirmed");
    settle();
    EXPECT_EQ(model.recording.discarded, 1);
    EXPECT_EQ(terminated, 1);

    // Second half: the same alert in its other form, chosen by `losing`. Confirming it only
    // dismisses it, so both counts must stay at 1 while the recording is being saved.
    model.recording.saving = true;
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(quitAlert->property("losing").toBool());
    harness.grab(QStringLiteral("app-quit-saving"));
    QMetaObject::invokeMethod(quitAlert, "confirmed");
    settle();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(model.recording.discarded, 1);

    // Closing the window without a status-area item asks as well.
    window->close();
    settle();
    // Saving is still set from the step above, so the close is refused: the window stays and
    // nothing more is terminated.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(terminated, 1);
}

TEST_F(MainWindowTest, TheSettingsWindowShowsTheUpdatesSection) {
    FakeUpdateDriver driver;
    // The models outlive the window (the fixture's harness ends after this test's locals).
    static MemoryDefaults settingsDefaults;
    static FakePermissionManager permissions;
    static SettingsViewModel settings(nullptr, &settingsDefaults, &permissions);
    static SettingsWindowModel settingsWindow(settings, {});
    // The fixture's harness loads the settings window in place of the main one; both models are
    // handed in by name, as the window's QML expects them.
    QObject *made = harness.load(QUrl(QStringLiteral("qrc:/Corvane/App/qml/SettingsWindow.qml")),
                                 {{QStringLiteral("updates"), QVariant::fromValue<QObject *>(&updates)},
                                  {QStringLiteral("model"), QVariant::fromValue<QObject *>(&settingsWindow)}});
    ASSERT_NE(made, nullptr) << harness.errors().join('\n').toStdString();
    auto *check = harness.find<QQuickItem>(QStringLiteral("checkButton"));
    auto *automatic = harness.find<QQuickItem>(QStringLiteral("automaticSwitch"));
    ASSERT_TRUE(check && automatic);
    // No updater on this installation: everything is disabled.
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(automatic->isEnabled());
    harness.grab(QStringLiteral("settings-updates-unavailable"));

    updates.setDriver(&driver);
    updates.setAvailable();
    updates.setCanCheckForUpdates(true);
    // A ready version swaps the check button for the restart button. Checking is allowed at this
    // point, so that flag is not what hides the first button. The empty function stands for the
    // restart, so nothing would be installed.
    updates.setReadyUpdate(QStringLiteral("2.5.1"), [] {});
    updates.setBusy(true);
    settle();
    EXPECT_FALSE(check->isVisible());
    // Busy keeps the restart button from being pressed although an update is ready.
    EXPECT_FALSE(harness.find<QQuickItem>(QStringLiteral("restartButton"))->isEnabled());
    harness.grab(QStringLiteral("settings-updates-ready-busy"));
}

} // namespace
