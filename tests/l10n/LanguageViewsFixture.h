/*
 * Builds the main window or the settings window in QML over view models and in-memory doubles, for
 * tests that change the language while a window is open. The constructor sets the shared theme,
 * the token slot and the language, and the destructor resets them. Loading a window replaces the
 * harness, so a pointer from an earlier load must not be used afterwards. A test loads a window in
 * English, calls switchLanguage, then reads the window. QML warnings gather in one list, which the
 * tests clear and check themselves.
 */
#pragma once

#include "DictationPagesFixture.h"
#include "NoteScreenFixture.h"
#include "ShellFakes.h"
#include "VisibleTexts.h"

#include "QmlHarness.h"
#include "RunSync.h"
#include "account/AuthTokenStore.h"
#include "account/UserRepositoryProtocol.h"
#include "app/AppRootModel.h"
#include "app/NotificationCoordinator.h"
#include "app/Updates.h"
#include "dictation_ui/DictationSettingsViewModel.h"
#include "home_dashboard/HomeDashboardScreens.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "services/ConfigServiceProtocol.h"
#include "services/FakePermissionManager.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"
#include "services/PrivacyConsentManager.h"
#include "settings/SettingsRoute.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsWindowModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

// The app's main window (home, then a note) and its settings window over the
// real models of the view tests, in light or dark, with the language switched
// at run time through the language manager.
class LanguageViewsFixture : public NoteScreenFixture {
protected:
    // Answers at once with a fixed profile. Its id 42 matches the user id that loadSettings stores
    // in the defaults, and its name and address are the ones tests have to expect on screen.
    struct ProfileUsers : UserRepositoryProtocol {
        QCoro::Task<UserDetailsResponse> fetchUserDetails(RequestContext) override {
            UserDetailsResponse response;
            response.statusCode = 200;
            response.success = true;
            response.data = UserDetailsData{42,   QStringLiteral("Ana Lima"), QStringLiteral("ana@example.com"),
                                            true, true, false, true, false};
            co_return response;
        }
        QCoro::Task<UpdateUserResponse> updateUser(UpdateUserRequest) override { co_return UpdateUserResponse{}; }
    };
    // Has no cached config and answers a fetch with a default response, so the settings window
    // runs without server values.
    struct CachedConfig : ConfigServiceProtocol {
        QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
            co_return APIResponse<ConfigResponseData>{};
        }
        std::optional<ConfigList> cachedConfig() const override { return std::nullopt; }
    };

    // Runs after the members are built, so the address of theme can be shared here. The language
    // is set to English before a window exists, whatever an earlier test left behind.
    LanguageViewsFixture() {
        Theme::setShared(&theme);
        // The slot is cleared here and again in the destructor, so a token doesn't pass from one
        // test to the next.
        AuthTokenStore::resetMemorySlot();
        routes.add(QStringLiteral("note"), QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteRoute.qml")));
        HomeDashboardScreens::registerRoutes(routes);
        routes.add(QStringLiteral("tasks"), QUrl(QStringLiteral("qrc:/Corvane/Tasks/qml/TasksRoute.qml")));
        routes.add(QStringLiteral("dictations"),
                   QUrl(QStringLiteral("qrc:/Corvane/DictationUi/qml/DictationHistoryRoute.qml")));
        LanguageManager::shared().setSelectedCode(QStringLiteral("en"));
        makeDictationSession();
    }
    // Takes things down from the outside in. The harness goes first because its QML holds plain
    // pointers to the models reset after it. The shared theme is cleared last in the body, since
    // theme itself dies with the members right after.
    ~LanguageViewsFixture() override {
        harness.reset();
        appRoot.reset();
        settingsWindow.reset();
        dictationSettings.reset();
        NoteScreenModel::setDefaultDependencies({});
        LanguageManager::shared().setSelectedCode(QStringLiteral("en"));
        // Undoes a table directory that a derived test has set; the setting is shared and would
        // otherwise outlast the test.
        L10n::useTableDirectory(QString());
        AuthTokenStore::resetMemorySlot();
        Theme::setShared(nullptr);
    }

    static QJsonObject englishTable() {
        QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/src/services/l10n/en.json"));
        // A file that can't be opened is recorded as a failure, but the function still returns,
        // then with an empty object.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void useScheme(bool dark) {
        // The default is written before the refresh, so that the theme finds the new value when it
        // refreshes.
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        // Kept as text for the names of the pictures.
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    }

    // Call it after the harness is made and before it loads the QML, so that warnings raised
    // during loading are collected as well.
    void watchWarnings() {
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
    }

    // The main window on the home route over a library with a few notes.
    QQuickWindow *loadMainWindow(bool dark) {
        // The old window goes before the root model it was given, which its QML still points to.
        harness.reset();
        appRoot.reset();
        useScheme(dark);
        makeRoot();
        keeper();
        NoteScreenModel::setDefaultDependencies(screenDependencies());
        // Remembered before the factory below gives the ownership away. After that, root is empty
        // and this plain pointer is the way to reach the model.
        rootModel = root.get();
        app.container = container;
        app.currentRoute = ShellAppModel::Route::Home;
        NotificationCoordinator::Dependencies deps = shell.dependencies();
        // Quitting does nothing here, so a quit from the coordinator can't end the test process.
        deps.terminate = [] {};
        coordinator = std::make_unique<NotificationCoordinator>(std::move(deps));
        appRoot = std::make_unique<AppRootModel>(app, &updates, AppRootModel::AuthenticationModelFactory(),
                                                 [](const QUrl &) {});
        // Hands the model made by makeRoot over to the app root. release() empties root, so the
        // factory can deliver the model once for each loadMainWindow call.
        appRoot->setHomeModelFactory([this](QSharedPointer<StoreContainer>) {
            return std::unique_ptr<QObject>(root.release());
        });
        harness = std::make_unique<QmlHarness>();
        watchWarnings();
        QObject *made = harness->load(QUrl(QStringLiteral("qrc:/Corvane/App/qml/MainWindow.qml")),
                                      {{QStringLiteral("root"), QVariant::fromValue<QObject *>(appRoot.get())},
                                       {QStringLiteral("coordinator"),
                                        QVariant::fromValue<QObject *>(coordinator.get())}});
        EXPECT_NE(made, nullptr) << harness->errors().join('\n').toStdString();
        auto *window = qobject_cast<QQuickWindow *>(made);
        if (window) {
            // Waits until the library has been read and no refresh is running, so that callers
            // don't inspect a half-filled home page. A timeout is a recorded failure, but the
            // window is still returned.
            EXPECT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));
        }
        return window;
    }

    // Opens `n` in the main window and waits for its page.
    bool openNote(Note *n) {
        // Opens the note through the model and not by a click, so loadMainWindow must have run
        // before.
        rootModel->open(n);
        return waitUntil([&] {
            // Looked up afresh on every poll, because the page doesn't exist until the route has
            // been built.
            QQuickItem *found = harness->findVisual(QStringLiteral("mac.note.detail"));
            auto *page = found ? found->property("screen").value<NoteScreenModel *>() : nullptr;
            // Comparing the note matters when another note's page is still showing: that page has
            // a screen too, but the wrong note. If the right one doesn't appear in time, openNote
            // returns false.
            return page && page->note() == n;
        });
    }

    // The settings window, signed in, with the profile read.
    QQuickWindow *loadSettings(bool dark) {
        // The QML of the previous window points to the models replaced below, so it has to go
        // first.
        harness.reset();
        useScheme(dark);
        // The user id in the defaults makes the session a signed-in one; it is the id that
        // ProfileUsers returns.
        settingsDefaults.set(QStringLiteral("user_id_val"), 42);
        settingsViewModel = std::make_unique<SettingsViewModel>(
            &users, &settingsDefaults, &permissions,
            [](bool) -> QCoro::Task<SessionEndResponse> { co_return SessionEndResponse{}; });
        SettingsWindowDependencies deps;
        deps.defaults = &settingsDefaults;
        // The callbacks that would act outside the window, such as opening a link or signing out,
        // do nothing. Those that ask for a state give fixed answers: there is a library, the app
        // is online, and signing out loses no work.
        deps.applyAppearance = [] {};
        deps.config = &config;
        deps.hasLibrary = [] {
            return true;
        };
        deps.isOnline = [] {
            return true;
        };
        deps.signOutLosesWork = [] {
            return false;
        };
        deps.endLocalSession = [] {};
        deps.openMainWindow = [] {};
        deps.postOpenTrash = [] {};
        deps.openUrl = [](const QUrl &) {};
        deps.website = QUrl(QStringLiteral("https://corvane.example/"));
        deps.terms = QUrl(QStringLiteral("https://corvane.example/en/terms.html"));
        deps.privacy = QUrl(QStringLiteral("https://corvane.example/en/privacy.html"));
        deps.version = QStringLiteral("1.4.0");
        deps.route = &settingsRoute;
        settingsWindow = std::make_unique<SettingsWindowModel>(*settingsViewModel, std::move(deps));
        // The profile is loaded to the end before the QML is, so the window has the name and
        // address from its first frame.
        runSync(settingsViewModel->load());
        // The dictation page over the signed-in session, as the app hands it in.
        DictationSettingsDependencies dictationDeps;
        dictationDeps.consent = dictationConsent.get();
        dictationDeps.sleeper = &dictationClock;
        dictationDeps.capabilities = [] {
            return DictationCapabilities{true, true, false};
        };
        // Dropped before the new one is made. A plain assignment would build the new model first,
        // and for a moment two models would be attached to the same session.
        dictationSettings.reset();
        dictationSettings =
            std::make_unique<DictationSettingsViewModel>(*dictationSession, std::move(dictationDeps));
        harness = std::make_unique<QmlHarness>();
        watchWarnings();
        // The models are passed as plain pointers and stay owned by the fixture, so they have to
        // live as long as the harness.
        QObject *made = harness->load(
            QUrl(QStringLiteral("qrc:/Corvane/App/qml/SettingsWindow.qml")),
            {{QStringLiteral("updates"), QVariant::fromValue<QObject *>(&updates)},
             {QStringLiteral("model"), QVariant::fromValue<QObject *>(settingsWindow.get())},
             {QStringLiteral("dictationSettings"), QVariant::fromValue<QObject *>(dictationSettings.get())}});
        // A failed load shows the QML errors in the test output; the function then returns null,
        // which the tests check.
        EXPECT_NE(made, nullptr) << harness->errors().join('\n').toStdString();
        return qobject_cast<QQuickWindow *>(made);
    }

    // The real dictation session over in-memory desktop doubles (those of the
    // dictation pages' tests), signed in.
    void makeDictationSession() {
        // The backend and the recorder are handed over to the session. The shortcut, insertion,
        // defaults, clock and sleep watcher are only pointed to, so these members must outlive the
        // session.
        DictationSession::Parts parts;
        parts.backend = std::make_unique<pages_test::HistoryBackend>(dictationClock);
        parts.recorder = std::make_unique<pages_test::IdleRecorder>();
        parts.shortcut = &dictationShortcut;
        parts.insertion = &dictationInsertion;
        parts.defaults = &dictationDefaults;
        parts.sleeper = &dictationClock;
        pages_test::quietDesktop(parts, [] {
            return true;
        });
        parts.sleepWatcher = &dictationSleepWatcher;
        parts.permissions = std::make_shared<FakePermissionManager>();
        dictationSession = std::make_unique<DictationSession>(std::move(parts));
        // Without an account the session would not be signed in, as the dictation page expects.
        dictationSession->setAccount(pages_test::kUser);
        dictationConsent =
            std::make_unique<PrivacyConsentManager>(dictationConsentDefaults, dictationConfig, QStringLiteral("2.0"));
    }

    // Switches the language as the settings window does, then lets the windows redraw.
    static void switchLanguage(const QString &code) {
        // Changes the shared manager, so it affects all open windows and models of the process and
        // not one window alone.
        LanguageManager::shared().setSelectedCode(code);
        settle();
    }
    // The condition is never true, so the wait always runs for its full 300 milliseconds. That is
    // intended: there is no single state that says a redraw is complete.
    static void settle() { waitUntil([] { return false; }, std::chrono::milliseconds(300)); }

    // themeDefaults and desktop stand before theme because theme takes their addresses. Members
    // are destroyed in reverse order, so both are still there when theme goes.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    QString scheme;
    // Filled through the harness, which is declared later and so is destroyed earlier.
    QStringList warnings;

    DelegateBasics shell;
    FakeAppModel app;
    Updates updates;
    std::unique_ptr<NotificationCoordinator> coordinator;
    // Not owned. It is valid from loadMainWindow until the app root that took the model over is
    // reset.
    RootViewModel *rootModel = nullptr;

    MemoryDefaults settingsDefaults;
    FakePermissionManager permissions;
    ProfileUsers users;
    CachedConfig config;
    SettingsRoute settingsRoute;
    std::unique_ptr<SettingsViewModel> settingsViewModel;
    std::unique_ptr<SettingsWindowModel> settingsWindow;

    MemoryDefaults dictationDefaults;
    // One clock for the backend, the session, the insertion and the settings page, so they share
    // the same time.
    ManualClock dictationClock;
    MemoryGlobalInputMonitor dictationMonitor;
    DictationShortcut dictationShortcut{dictationMonitor};
    MemoryWindowFocusReader dictationWindows;
    MemoryAccessibilityReader dictationAccessibility;
    MemorySessionLockState dictationLock;
    // Built from the readers and the lock state above it, so it has to stay below them.
    DictationInsertion dictationInsertion{dictationWindows, dictationAccessibility, dictationLock,
                                          DictationPasteTransport(), dictationClock};
    SleepWatcher dictationSleepWatcher;
    // Declared after the doubles it points to and before dictationSettings, which refers to it.
    // Keep this order when adding members.
    std::unique_ptr<DictationSession> dictationSession;
    pages_test::ReviewConfig dictationConfig;
    MemoryDefaults dictationConsentDefaults;
    std::unique_ptr<PrivacyConsentManager> dictationConsent;
    std::unique_ptr<DictationSettingsViewModel> dictationSettings;

    std::unique_ptr<AppRootModel> appRoot;
    // Last of all members, so that the QML would go before the models even without the reset in
    // the destructor.
    std::unique_ptr<QmlHarness> harness;
};
