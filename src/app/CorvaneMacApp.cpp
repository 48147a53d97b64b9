/*
 * Assembles the desktop application and ties its long-lived parts together. The constructor builds
 * the services and the coordinator, which reaches back into the application through callbacks, and
 * then the app model. launch() must follow, as it makes the status item, the QML engine and the
 * overlays that the windows rely on. After that the app model's changed signal drives rewiring
 * whenever a library appears or goes away. Sessions are reached by casting the app model's
 * adapters, so a feature whose adapter is absent is left out or gets null. Callbacks that may
 * outlive their target mostly hold a QPointer and do nothing once it is gone.
 */
#include "CorvaneMacApp.h"

#include "account/AccountServices.h"
#include "account/MacAccountService.h"
#include "account/MacAuthenticationViewModel.h"
#include "account/MacWebSignInSession.h"
#include "account/UserDefaultsMacSessionStore.h"
#include "account/UserRepository.h"
#include "app/ApiMacNotesPageSource.h"
#include "app/MacAppModelShell.h"
#include "app/MacAppRootModel.h"
#include "app/MacMenuBarItem.h"
#include "app/MacMoveToApplications.h"
#include "app/MacNotificationCoordinator.h"
#include "app/MacShellDictationSession.h"
#include "app/model/MacAppModel.h"
#include "app/model/MacDictationSessionAdapter.h"
#include "app/model/MacMeetingDetectionAdapter.h"
#include "app/services/MacConnectivity.h"
#include "dictation_ui/MacDictationHistoryViewModel.h"
#include "dictation_ui/MacDictationOverlays.h"
#include "dictation_ui/MacDictationSettingsViewModel.h"
#include "meetings/MacMeetingDetectionSettingsModel.h"
#include "app/MacAppModelShell.h"
#include "app/model/MacAppModel.h"
#include "app/model/MacMeetingDetectionAdapter.h"
#include "app/model/MacMeetingPromptSlot.h"
#include "dictation_ui/MacDictationNotchController.h"
#include "dictation_ui/MacDictationOverlayModel.h"
#include "dictation_ui/MacDictationPillController.h"
#include "meetings/MacMeetingDetection.h"
#include "platform/windows/FloatingWindow.h"
#include "app/MacShellRecordingSession.h"
#include "app/MacSyncPushProcessing.h"
#include "app/MacUpdates.h"
#include "app/MacWebsite.h"
#include "app/NoteSyncPageWriter.h"
#include "app/model/MacDictationSessionAdapter.h"
#include "app/model/MacLibraryHomeModel.h"
#include "app/MacAppModelShell.h"
#include "app/model/MacAppModel.h"
#include "app/model/MacRecordingSessionAdapter.h"
#include "capture/MacRecordingSession.h"
#include "app/services/ConfigService.h"
#include "app/services/PrivacyConsentManager.h"
#include "app/services/AnalyticsManager.h"
#include "app/services/ConfigService.h"
#include "app/services/LanguageManager.h"
#include "app/services/MacConnectivity.h"
#include "app/services/PrivacyConsentManager.h"
#include "app/services/SystemMacPermissionManager.h"
#include "ask_ai/MacAskAIScreens.h"
#include "backend/APIService.h"
#include "backend/ServiceRetryStatus.h"
#include "capture/MacMicrophoneCatalog.h"
#include "capture/MacUserNotification.h"
#include "dictation_ui/MacDictationOverlays.h"
#include "home/MacHomeViewModel.h"
#include "home/MacUploadProgress.h"
#include "home_dashboard/MacHomeDashboardEnvironment.h"
#include "home_dashboard/MacHomeDashboardScreens.h"
#include "meetings/MacMeetingDetection.h"
#include "dictation/MacDictationSession.h"
#include "main_window/MacRootViewModel.h"
#include "main_window/MacRouteRegistry.h"
#include "capture/MacMicrophoneCatalog.h"
#include "home/MacUploadProgress.h"
#include "recording_ui/MacAudioImportViewModel.h"
#include "recording_ui/MacRecordingMenuSection.h"
#include "recording_ui/MacRecordingPanelController.h"
#include "recording_ui/MacRecordingSheetModels.h"
#include "backend/ServiceRetryStatus.h"
#include "capture/MacUserNotification.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/keychain/KeychainWorker.h"
#include "platform/notifications/DBusNotificationPresenter.h"
#include "platform/notifications/LocalNotificationCenter.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "platform/web_auth/UrlOpenRouter.h"
#include "recording_ui/MacAudioImportViewModel.h"
#include "recording_ui/MacRecordingSheetModels.h"
#include "settings/MacHomeCommands.h"
#include "settings/MacSettingsViewModel.h"
#include "settings/MacSettingsWindowModel.h"
#include "tasks/MacTaskReminderScheduler.h"
#include "tasks/MacTasksScreenModel.h"

#include <QCursor>
#include <QDesktopServices>
#include <QPointer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSessionManager>

namespace {

// The update component of this installation: only a configured feed could
// have one, and this desktop build ships none.
MacUpdates &sharedUpdates() {
    // The function-local static runs the lambda on the first call, so the feed is read and logged
    // once and later calls return the same object. qApp is its parent and deletes it, which means
    // the application object must exist before the first call.
    static MacUpdates *updates = [] {
        auto *made = new MacUpdates(qApp);
        // The environment variable wins over the compiled-in address whenever it is set, even to
        // an empty string. The result only picks which message is logged; the feed is not passed
        // to the update object.
        const QString feed =
            qEnvironmentVariable("CORVANE_UPDATE_FEED_URL", QStringLiteral(CORVANE_UPDATE_FEED_URL));
        Log::tagged(
            QStringLiteral("ℹ️"), QStringLiteral("Updates"),
            feed.isEmpty()
                ? QStringLiteral("No update feed configured: updates are unavailable")
                : QStringLiteral("No update component for the configured feed: updates are unavailable"));
        return made;
    }();
    return *updates;
}

// Runs as a coroutine: the repository and the service are locals of its frame, so they stay alive
// across the awaits although the service holds just a pointer to the repository.
QCoro::Task<void> refreshProfile() {
    // An activation may come before the start-up has read the token.
    auto loading = AccountServices::load();
    co_await std::move(loading);
    UserRepository repository(APIService::shared());
    MacAccountService service(&repository);
    // A failed refresh ends here, so the caller, which drops the task, has no error to handle.
    try {
        auto refreshing = service.refresh();
        co_await std::move(refreshing);
    } catch (const std::exception &) {
        // The service logs its own failures.
    }
}

} // namespace

// Parts are built before whatever borrows them: the presenter before the notification centre, that
// before the reminders, and all of them before the coordinator, which receives raw pointers.
// Moving a line up can hand out a null pointer or dereference an empty unique_ptr.
CorvaneMacApp::CorvaneMacApp(AppModelFactory makeAppModel, PageWriterFactory makePageWriter, QObject *parent)
    : QObject(parent) {
    Defaults &defaults = JsonFileDefaults::standard();
    m_presenter = std::make_unique<DBusNotificationPresenter>();
    m_notifications = std::make_unique<LocalNotificationCenter>(*m_presenter, SystemClock::shared(),
                                                                SystemSleeper::shared());
    // Registers a raw pointer process-wide while this object keeps ownership; the destructor takes
    // it back.
    MacUserNotification::install(m_notifications.get());
    m_reminders = std::make_unique<MacTaskReminderScheduler>(
        *m_notifications, SystemClock::shared(), SystemSleeper::shared(), &MacLibraryHomeModel::completeTask);
    connect(m_reminders.get(), &MacTaskReminderScheduler::activationRequested, this,
            &CorvaneMacApp::openMainWindow);
    m_permissions = std::make_unique<SystemMacPermissionManager>(defaults);
    {
        MacTasksScreenDependencies tasks;
        tasks.permissions = m_permissions.get();
        // Captures the raw scheduler pointer by value, so this function must not be called once
        // m_reminders is gone. The same holds for the permissions pointer set above.
        tasks.reschedule = [reminders = m_reminders.get()] {
            reminders->requestReschedule();
        };
        tasks.screen = [](const QString &name) {
            AnalyticsManager::shared().screen(name, std::nullopt);
        };
        MacTasksScreenModel::setDefaultDependencies(std::move(tasks));
        MacHomeCommandsDependencies commands;
        commands.config = &ConfigService::shared();
        commands.openUrl = [](const QUrl &url) {
            QDesktopServices::openUrl(url);
        };
        commands.website = MacWebsite::root();
        commands.help = MacWebsite::faq();
        commands.privacy = MacWebsite::privacy();
        commands.terms = MacWebsite::terms();
        MacHomeCommands::setDefaultDependencies(std::move(commands));
    }
    m_pages = std::make_unique<ApiMacNotesPageSource>(APIService::shared());
    m_push = std::make_unique<MacSyncPushProcessing>(APIService::shared());
    m_session = std::make_unique<UserDefaultsMacSessionStore>(defaults);
    m_urlEvents = std::make_unique<UrlOpenRouter>(MacWebSignInSession::callbackScheme);

    // 1. The delegate.
    MacNotificationCoordinator::Dependencies deps;
    deps.defaults = &defaults;
    deps.session = m_session.get();
    deps.clock = &SystemClock::shared();
    deps.pages = m_pages.get();
    // An empty makePageWriter is replaced with a writer that syncs through NoteSyncPageWriter, so
    // the coordinator receives a callable factory either way. A caller's own factory is moved from
    // and must not be used after this.
    deps.makePageWriter =
        makePageWriter ? std::move(makePageWriter) : [](QSharedPointer<StoreContainer> library) {
            return std::unique_ptr<MacNotePageWriting>(
                std::make_unique<NoteSyncPageWriter>(std::move(library)));
        };
    deps.push = m_push.get();
    deps.notifications = m_notifications.get();
    deps.reminders = m_reminders.get();
    deps.urlEvents = m_urlEvents.get();
    deps.applyAppearance = [] {
        Theme::shared()->refresh();
    };
    deps.offerMoveToApplications = &MacMoveToApplications::offerIfNeeded;
    deps.startAnalytics = [] {
        AnalyticsManager::shared().setup();
    };
    deps.identify = [](const QString &id, std::optional<QString> email, std::optional<QString> name) {
        AnalyticsManager::shared().identify(id, email, name);
    };
    // Registration is answered at once with a failure. The coordinator arrives as an argument, so
    // the callback does not depend on m_coordinator having been assigned yet.
    deps.registerForRemoteNotifications = [](MacNotificationCoordinator &coordinator) {
        coordinator.didFailToRegisterForRemoteNotifications(
            QStringLiteral("This desktop has no push service for Corvane"));
    };
    // Starts the refresh and lets go of it. A QCoro task begins running when called and is not
    // cancelled when its handle is destroyed, so the coroutine finishes on its own after this
    // returns.
    deps.refreshProfile = [] {
        auto refreshing = refreshProfile();
        Q_UNUSED(refreshing);
    };
    deps.activateApp = [this] {
        openMainWindow();
    };
    deps.hasVisibleMainWindow = [this] {
        return hasVisibleMainWindow();
    };
    // Leaving the event loop makes Qt emit aboutToQuit, which is connected below to the
    // coordinator's applicationWillTerminate, so this path gets the same closing steps as any
    // other quit.
    deps.terminate = [] {
        QCoreApplication::quit();
    };
    // Evaluated at each call, not now: the status item does not exist until launch(), and until
    // then the answer is false. Without a shown status item the user would have no icon from which
    // to reopen the window.
    deps.keepsRunningInStatusArea = [this] {
        return m_menuBar && m_menuBar->isShown();
    };
    m_coordinator = std::make_unique<MacNotificationCoordinator>(std::move(deps));

    // 2. The app model, 3. the language, 4. the update state.
    m_appModel = makeAppModel();
    // The result is dropped on purpose here and on the next line: the calls make sure both shared
    // objects exist from this point, after the app model.
    LanguageManager::shared();
    sharedUpdates();

    connect(qApp, &QCoreApplication::aboutToQuit, m_coordinator.get(),
            &MacNotificationCoordinator::applicationWillTerminate);
    // The coordinator is the context object, so Qt drops this connection when the coordinator is
    // destroyed and the lambda cannot run on a dead one. Changes to inactive, hidden or suspended
    // are ignored.
    connect(qApp, &QGuiApplication::applicationStateChanged, m_coordinator.get(),
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    m_coordinator->applicationDidBecomeActive();
                }
            });
    // A direct connection runs commitData inside the signal's emission. The session manager reads
    // the answer as soon as the emission returns, so a queued call would come too late to cancel
    // the logout.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CorvaneMacApp::commitData,
            Qt::DirectConnection);
}

// The explicit order matters and does not follow from how the members are declared. The settings
// window and the overlays were built on the engine, so they go before it. The engine then deletes
// the main window it loaded, and the root model goes last because that window was given it as a
// property. Deleting m_settingsWindow when no window is open is a delete of null, which does
// nothing.
CorvaneMacApp::~CorvaneMacApp() {
    // Clears the global presenter only if it is still ours; one installed later by someone else is
    // left in place.
    if (MacUserNotification::installed() == m_notifications.get()) {
        MacUserNotification::install(nullptr);
    }
    m_menuBar.reset();
    delete m_settingsWindow;
    m_dictationOverlays.reset();
    m_engine.reset();
    m_rootModel.reset();
}

namespace {

// The recording session's floating recorder and the status-area menu's
// recording section.
void wireRecordingControls(MacShellAppModel *appModel, QQmlEngine &engine, MacMenuBarItem &menuBar) {
    // With another kind of recording session, or none, the menu gets no recording section and no
    // floating panel is set up.
    auto *recording = dynamic_cast<MacRecordingSessionAdapter *>(appModel->recordingSession());
    if (!recording) {
        return;
    }
    // The recording session belongs to the app model, and the destructor drops the engine while
    // the app model still exists. The guarded pointer turns a panel request in that interval into
    // null.
    QPointer<QQmlEngine> panelEngine(&engine);
    recording->session().makePanel = [panelEngine](MacRecordingSession &session) -> std::unique_ptr<MacRecordingPanel> {
        if (!panelEngine) {
            return nullptr;
        }
        return std::make_unique<MacRecordingPanelController>(*panelEngine, session, JsonFileDefaults::standard());
    };
    QPointer<MacShellAppModel> model(appModel);
    // Both start entries share this function, which looks up the shell model at click time. If the
    // model has gone or is not a MacAppModelShell, the click does nothing.
    auto start = [model](bool meeting) {
        auto *shell = qobject_cast<MacAppModelShell *>(model.data());
        if (!shell) {
            return;
        }
        if (meeting) {
            shell->model().startMeetingRecording();
        } else {
            shell->model().startVoiceNoteRecording();
        }
    };
    MacRecordingMenuSection::Hooks hooks;
    hooks.hasLibrary = [model] {
        return model && !model->libraryContainer().isNull();
    };
    hooks.startVoiceNote = [start] {
        start(false);
    };
    hooks.startMeeting = [start] {
        start(true);
    };
    // The meeting detection's live meeting, read each time the entry is drawn or clicked.
    const auto detection = [model]() -> MacMeetingDetectionProtocol * {
        // qobject_cast accepts null, so a destroyed model and a model of another type both end as
        // null here, and the hooks below treat that as no live meeting.
        auto *shell = qobject_cast<MacAppModelShell *>(model.data());
        return shell ? shell->model().meetingDetection() : nullptr;
    };
    hooks.liveMeeting = [detection]() -> std::optional<QString> {
        MacMeetingDetectionProtocol *meetings = detection();
        return meetings ? meetings->liveMeetingName() : std::nullopt;
    };
    hooks.recordLiveMeeting = [detection] {
        if (MacMeetingDetectionProtocol *meetings = detection()) {
            meetings->recordLiveMeeting();
        }
    };
    // The menu item is the parent, so the section is deleted with it and the connection below ends
    // at the same time.
    auto *section = new MacRecordingMenuSection(recording->session(), hooks, &menuBar);
    // The app model announces the detection's changes too.
    QObject::connect(appModel, &MacShellAppModel::changed, section, &MacRecordingMenuSection::changed);
    menuBar.addRecordingSection(*section);
}

} // namespace

MacUpdates &CorvaneMacApp::updates() const {
    return sharedUpdates();
}

// Works in a fixed order: the coordinator's first step, the root model, the status item, the
// routes, the engine and what is built on it, and last the window. If the window fails to load,
// false is returned before the coordinator's second step and before the launch URLs are opened.
bool CorvaneMacApp::launch(const QStringList &launchUrls) {
    m_coordinator->applicationWillFinishLaunching();

    m_appModel->setOpenMainWindow([guard = QPointer<CorvaneMacApp>(this)] {
        if (guard) {
            guard->openMainWindow();
        }
    });
    m_rootModel = std::make_unique<MacAppRootModel>(
        *m_appModel, &updates(),
        [] {
            auto signIn = std::make_unique<MacAuthenticationViewModel>();
            signIn->setLegalPages(MacWebsite::terms(), MacWebsite::privacy());
            return std::unique_ptr<QObject>(std::move(signIn));
        },
        [](const QUrl &url) { QDesktopServices::openUrl(url); });
    m_rootModel->setTokenSurvivesRestart(&AccountServices::tokenSurvivesRestart);
    connect(&KeychainWorker::shared(), &KeychainWorker::unavailable, m_rootModel.get(),
            &MacAppRootModel::keyringChanged);
    // Called with a library and returns the root view model for it. The home model is shared
    // because the view model refers into it: deps.owner keeps it alive for as long as the
    // dependencies are held.
    m_rootModel->setHomeModelFactory([appModel = QPointer<MacShellAppModel>(m_appModel.get())](
                                         QSharedPointer<StoreContainer> library) {
        auto home = std::make_shared<MacLibraryHomeModel>(std::move(library));
        MacRootDependencies deps;
        deps.owner = home;
        deps.endExpiredSession = [appModel] {
            if (appModel) {
                appModel->handleSessionExpired();
            }
        };
        // The record and import sheets over this library's home model and
        // the app model's recording session.
        deps.sheetModel = [appModel, weakHome = std::weak_ptr<MacLibraryHomeModel>(home)](
                              const QString &route,
                              const QVariantMap &arguments) -> std::unique_ptr<QObject> {
            // Only a weak reference is captured, so a stored copy of this function does not keep a
            // library's home model alive. A sheet requested after that model has gone gets null
            // instead of a model over a closed library.
            const std::shared_ptr<MacLibraryHomeModel> home = weakHome.lock();
            if (!home) {
                return nullptr;
            }
            // A missing recording session is passed on as null, and the sheets are still made.
            auto *recording =
                appModel ? dynamic_cast<MacRecordingSessionAdapter *>(appModel->recordingSession()) : nullptr;
            const MacRecordingSheetModels sheets(
                {recording ? &recording->session() : nullptr, &MacMicrophoneCatalog::shared(),
                 &ConfigService::shared(), &PrivacyConsentManager::shared(), &MacUploadProgress::shared()});
            return sheets.make(route, arguments, home, &home->viewModel());
        };
        deps.chooseAudioFile = &MacAudioImportViewModel::chooseAudioFile;
        // deps is moved from here, but the local home still holds its own reference, so
        // home->viewModel() is valid whichever argument is evaluated first.
        return std::unique_ptr<QObject>(
            std::make_unique<MacRootViewModel>(home->viewModel(), std::move(deps)));
    });

    // Made before the engine and the window because both later steps need it:
    // wireRecordingControls adds its section to it, and openMainWindow passes it to QML as
    // statusMenu.
    m_menuBar = std::make_unique<MacMenuBarItem>(m_appModel.get(), &updates());
    connect(m_menuBar.get(), &MacMenuBarItem::openMainWindowRequested, this, &CorvaneMacApp::openMainWindow);
    connect(m_menuBar.get(), &MacMenuBarItem::openSettingsRequested, this, &CorvaneMacApp::openSettings);
    connect(m_menuBar.get(), &MacMenuBarItem::quitRequested, m_coordinator.get(),
            &MacNotificationCoordinator::requestQuit);
    m_menuBar->show();

    // The routes and the default dependencies behind them are put in place before openMainWindow()
    // below, so the window's QML finds them on its first load.
    MacRouteRegistry::shared().add(MacRecordingSheetModels::captureRoute(),
                                   MacRecordingSheetModels::captureScreen());
    // Ask AI's full page; a session it finds expired ends as the window's own do.
    MacAskAIScreenDependencies askAI;
    askAI.sessionExpired = [appModel = QPointer<MacShellAppModel>(m_appModel.get())] {
        if (appModel) {
            appModel->handleSessionExpired();
        }
    };
    MacAskAIScreens::setDefaults(std::move(askAI));
    MacRouteRegistry::shared().add(MacAskAIScreens::route, MacAskAIScreens::routeScreen());
    configureHomePane();
    MacHomeDashboardScreens::registerRoutes(MacRouteRegistry::shared());
    MacRouteRegistry::shared().add(MacRecordingSheetModels::audioImportRoute(),
                                   MacRecordingSheetModels::audioImportScreen());
    MacRouteRegistry::shared().add(QStringLiteral("tasks"),
                                   QUrl(QStringLiteral("qrc:/Corvane/Tasks/qml/TasksRoute.qml")));
    configureDictationHistory();
    MacRouteRegistry::shared().add(QStringLiteral("dictations"),
                                   QUrl(QStringLiteral("qrc:/Corvane/DictationUi/qml/DictationHistoryRoute.qml")));
    MacRouteRegistry::shared().add(QStringLiteral("note"),
                                   QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteRoute.qml")));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    UiKit::prepare(*m_engine);
    wireRecordingControls(m_appModel.get(), *m_engine, *m_menuBar);
    // Without a dictation adapter m_dictationOverlays stays null. wireMeetingPrompts() tests that
    // pointer, so it has to run after this block.
    if (auto *dictation = dynamic_cast<MacDictationSessionAdapter *>(m_appModel->dictationSession())) {
        m_dictationOverlays = std::make_unique<MacDictationOverlays>(
            dictation->session(), *m_engine, JsonFileDefaults::standard(),
            [] { return MacConnectivity::shared().isOnline(); });
    }
    wireMeetingPrompts();
    wireMainWindowContent();
    // The signal also reports changes that do not concern the library, so only a flip rewires.
    // With m_hadLibrary false, a first library gives true != false and wires; wiring stores true,
    // so the next signal compares equal and does nothing.
    connect(m_appModel.get(), &MacShellAppModel::changed, this, [this] {
        const bool hasLibrary = !m_appModel->libraryContainer().isNull();
        if (hasLibrary != m_hadLibrary) {
            wireMainWindowContent();
        }
    });
    openMainWindow();
    if (!m_mainWindow) {
        return false;
    }
    m_coordinator->applicationDidFinishLaunching();
    m_urlEvents->open(launchUrls);
    return true;
}

void CorvaneMacApp::wireMeetingPrompts() {
    // Two levels of wiring: any detection adapter gets the way to the settings window, while the
    // countdown hooks also need a prompt slot and the overlays. Each failed cast ends the method
    // with the earlier part still in effect.
    auto *shell = dynamic_cast<MacAppModelShell *>(m_appModel.get());
    auto *adapter =
        shell ? dynamic_cast<MacMeetingDetectionAdapter *>(shell->model().meetingDetection()) : nullptr;
    if (!adapter) {
        return;
    }
    const QPointer<CorvaneMacApp> self(this);
    adapter->detection().openSettingsWindow = [self] {
        if (self) {
            self->openSettings();
        }
    };
    auto *slot = dynamic_cast<MacMeetingPromptSlot *>(adapter->promptHost());
    if (!slot || !m_dictationOverlays) {
        return;
    }
    // The countdowns hold while the pointer rests on the pill or inside the
    // notch, and the detected one while the notch peeks.
    slot->pointerOverOverlay = [self] {
        const MacDictationOverlays *overlays = self ? self->m_dictationOverlays.get() : nullptr;
        if (!overlays) {
            return false;
        }
        // The pointer is read in global coordinates and compared with the pill's window geometry
        // and then with the notch's target frame. Either one counts only while visible, so a
        // hidden overlay cannot hold a countdown.
        const QPoint pointer = QCursor::pos();
        if (overlays->pill() && overlays->pill()->isVisible() &&
            overlays->pill()->window().geometry().contains(pointer)) {
            return true;
        }
        return overlays->notch() && overlays->notch()->isVisible() &&
               overlays->notch()->targetFrame().contains(pointer);
    };
    slot->notchPeeking = [self] {
        const MacDictationOverlays *overlays = self ? self->m_dictationOverlays.get() : nullptr;
        return overlays && overlays->notch() && overlays->notch()->isVisible() && overlays->model().peeking();
    };
}

// The services are functions, not pointers, so every request looks up the app model's present
// session. A null result means the feature is not there, and callers must expect it.
void CorvaneMacApp::configureHomePane() {
    MacHomeDashboardEnvironment::Services services;
    services.meetingDetection = [guard = QPointer<MacShellAppModel>(m_appModel.get())]() -> QObject * {
        auto *shell = dynamic_cast<MacAppModelShell *>(guard.data());
        auto *adapter = shell ? dynamic_cast<MacMeetingDetectionAdapter *>(shell->model().meetingDetection()) : nullptr;
        return adapter ? &adapter->detection() : nullptr;
    };
    services.dictation = [guard = QPointer<MacShellAppModel>(m_appModel.get())]() -> QObject * {
        auto *adapter = guard ? dynamic_cast<MacDictationSessionAdapter *>(guard->dictationSession()) : nullptr;
        return adapter ? &adapter->session() : nullptr;
    };
    // The settings window opens on its Dictation tab.
    services.openDictationSettings = [guard = QPointer<CorvaneMacApp>(this)] {
        if (guard) {
            // The tab is stored before the window is opened, so the request is already in place
            // whether openSettings() builds a new window or raises the open one.
            MacSettingsRoute::shared().setRequestedTab(MacSettingsTab::rawValue(MacSettingsTab::Dictation));
            guard->openSettings();
        }
    };
    MacHomeDashboardEnvironment::shared().configure(std::move(services));
}

void CorvaneMacApp::configureDictationHistory() {
    MacDictationHistoryDependencies history;
    history.session = [guard = QPointer<MacShellAppModel>(m_appModel.get())]() -> MacDictationSession * {
        auto *adapter = guard ? dynamic_cast<MacDictationSessionAdapter *>(guard->dictationSession()) : nullptr;
        return adapter ? &adapter->session() : nullptr;
    };
    history.openSettings = [guard = QPointer<CorvaneMacApp>(this)] {
        if (guard) {
            guard->openSettings();
        }
    };
    MacDictationHistoryViewModel::setDefaultDependencies(std::move(history));
}

// Runs from launch(), on each library change and each time the main window becomes visible, so
// every step here must bear repetition.
void CorvaneMacApp::wireMainWindowContent() {
    // Stored first, so that a changed signal emitted during the steps below sees no difference and
    // does not start this method again.
    m_hadLibrary = !m_appModel->libraryContainer().isNull();
    m_coordinator->setOpenMainWindow([guard = QPointer<MacShellAppModel>(m_appModel.get()), this] {
        if (guard) {
            openMainWindow();
        }
    });
    m_coordinator->setRecordingSession(m_appModel->recordingSession());
    m_coordinator->setDictationSession(m_appModel->dictationSession());
    m_coordinator->configure(m_appModel->libraryContainer());
    // An empty container detaches the coordinator from the library at sign-out. The guard matters
    // because the app model holds this callback and may outlive the coordinator.
    m_appModel->setOnSignOut([guard = QPointer<MacNotificationCoordinator>(m_coordinator.get())] {
        if (guard) {
            guard->configure({});
        }
    });
    updates().observe(m_appModel.get());
}

void CorvaneMacApp::openMainWindow() {
    // The guarded pointer turns null if the window is destroyed, so a later call loads a new one;
    // otherwise the existing window is brought forward and its state is kept.
    if (m_mainWindow) {
        m_mainWindow->show();
        m_mainWindow->raise();
        m_mainWindow->requestActivate();
        return;
    }
    // Requests can arrive before launch() has made the engine, for example through the
    // coordinator's activateApp callback, and are dropped.
    if (!m_engine) {
        return;
    }
    // Initial properties apply to objects created by a later load, so they must be set first.
    m_engine->setInitialProperties({
        {QStringLiteral("root"), QVariant::fromValue<QObject *>(m_rootModel.get())},
        {QStringLiteral("coordinator"), QVariant::fromValue<QObject *>(m_coordinator.get())},
        {QStringLiteral("retries"), QVariant::fromValue<QObject *>(&ServiceRetryStatus::shared())},
        {QStringLiteral("statusMenu"), QVariant::fromValue<QObject *>(m_menuBar.get())},
    });
    m_engine->load(QUrl(QStringLiteral("qrc:/Corvane/App/qml/MainWindow.qml")));
    const QList<QObject *> roots = m_engine->rootObjects();
    // A qrc address loads synchronously, so the result can be read straight away. The newest root
    // is the last one; an empty list or a root that is not a window leaves m_mainWindow null,
    // which launch() reports as failure.
    m_mainWindow = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last());
    if (m_mainWindow) {
        // The signal is declared in QML and has no C++ member to point to, hence the string form.
        // The names are matched at run time, so renaming either side breaks this without a compile
        // error.
        connect(m_mainWindow, SIGNAL(settingsRequested()), this, SLOT(openSettings()));
        connect(m_mainWindow, &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible) {
                wireMainWindowContent();
            }
        });
    }
}

void CorvaneMacApp::openSettings() {
    if (!m_settingsWindow && m_engine) {
        // The window's models live as long as the window: closing it starts
        // the next opening on a fresh account load.
        auto *settings = new MacSettingsViewModel();
        MacSettingsWindowDependencies deps;
        deps.defaults = &JsonFileDefaults::standard();
        deps.applyAppearance = [] {
            if (Theme *theme = Theme::shared()) {
                theme->refresh();
            }
        };
        deps.config = &ConfigService::shared();
        deps.hasLibrary = [this] {
            return m_appModel && !m_appModel->libraryContainer().isNull();
        };
        deps.isOnline = [] {
            return MacConnectivity::shared().isOnline();
        };
        deps.signOutLosesWork = [this] {
            return m_appModel && m_appModel->signOutLosesWork();
        };
        deps.endLocalSession = [this] {
            if (m_appModel) {
                m_appModel->endSessionLocally();
            }
        };
        deps.openMainWindow = [this] {
            openMainWindow();
        };
        deps.postOpenTrash = [] {
            AppNotices::instance().post(AppNotices::OpenTrashRequested);
        };
        deps.openUrl = [](const QUrl &url) {
            QDesktopServices::openUrl(url);
        };
        deps.website = MacWebsite::root();
        deps.terms = MacWebsite::terms();
        deps.privacy = MacWebsite::privacy();
        deps.version = QCoreApplication::applicationVersion();
        auto *model = new MacSettingsWindowModel(*settings, std::move(deps));
        // From here the window model owns the settings model, and the two optional page models
        // below are made as its children as well. Deleting the window model therefore frees all of
        // them.
        settings->setParent(model);

        // The dictation page and the meeting detection pane over the app
        // model's sessions, when it has them.
        QObject *dictationSettings = nullptr;
        if (auto *dictation = dynamic_cast<MacDictationSessionAdapter *>(m_appModel->dictationSession())) {
            dictationSettings = new MacDictationSettingsViewModel(dictation->session(), {}, model);
        }
        QObject *meetingSettings = nullptr;
        auto *shell = dynamic_cast<MacAppModelShell *>(m_appModel.get());
        if (auto *meetings =
                shell ? dynamic_cast<MacMeetingDetectionAdapter *>(shell->model().meetingDetection()) : nullptr) {
            meetingSettings = new MacMeetingDetectionSettingsModel(meetings->detection(), {}, model);
        }
        QQmlComponent component(m_engine.get(),
                                QUrl(QStringLiteral("qrc:/Corvane/App/qml/SettingsWindow.qml")));
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("updates"), QVariant::fromValue<QObject *>(&updates())},
             {QStringLiteral("model"), QVariant::fromValue<QObject *>(model)},
             {QStringLiteral("dictationSettings"), QVariant::fromValue<QObject *>(dictationSettings)},
             {QStringLiteral("meetingDetectionSettings"), QVariant::fromValue<QObject *>(meetingSettings)}});
        // Null when creation failed and also when the root is not a window; in the second case the
        // object exists and has to be deleted below.
        m_settingsWindow = qobject_cast<QQuickWindow *>(made);
        if (!m_settingsWindow) {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Settings"), component.errorString());
            delete made;
            delete model;
            return;
        }
        // Ownership passes to the window, so the models and the connections that use the model as
        // context end with it.
        model->setParent(m_settingsWindow);
        QQuickWindow *window = m_settingsWindow;
        connect(model, &MacSettingsWindowModel::closeRequested, window, &QQuickWindow::close);
        // Closing hides the window, and hiding schedules its deletion. deleteLater is needed
        // because this runs inside the window's own signal. Once it is deleted, m_settingsWindow
        // reads null and the next openSettings() builds afresh.
        connect(window, &QQuickWindow::visibleChanged, window, [window] {
            if (!window->isVisible()) {
                window->deleteLater();
            }
        });
        connect(&MacConnectivity::shared(), &MacConnectivity::isOnlineChanged, model,
                &MacSettingsWindowModel::changed);
        connect(qApp, &QGuiApplication::applicationStateChanged, model, [model](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                model->applicationActivated();
            }
        });
        AppNotices::instance().observe(AppNotices::RemoteAccountChanged, model,
                                       [model](const QVariantMap &) { model->accountChanged(); });
        // Keeps its own flag instead of reading m_hadLibrary. The handler from launch() was
        // connected earlier and so runs first, and it has already updated that member by the time
        // this one compares, so a change would go unnoticed. The flag is shared so that it lasts
        // between signals.
        auto hadLibrary = std::make_shared<bool>(!m_appModel->libraryContainer().isNull());
        connect(m_appModel.get(), &MacShellAppModel::changed, model, [this, model, hadLibrary] {
            const bool hasLibrary = !m_appModel->libraryContainer().isNull();
            if (hasLibrary != *hadLibrary) {
                *hadLibrary = hasLibrary;
                model->accountChanged();
            }
        });
    }
    if (m_settingsWindow) {
        m_settingsWindow->show();
        m_settingsWindow->raise();
        m_settingsWindow->requestActivate();
    }
}

bool CorvaneMacApp::hasVisibleMainWindow() const {
    return m_mainWindow && m_mainWindow->isVisible();
}

void CorvaneMacApp::commitData(QSessionManager &manager) {
    // The coordinator is asked first, and interaction is requested only when it objects, since
    // that request makes the session manager wait. cancel() stops the logout and release() then
    // gives the interaction back. If interaction is refused, the logout goes ahead despite the
    // objection.
    if (!m_coordinator->sessionMayEnd() && manager.allowsInteraction()) {
        manager.cancel();
        manager.release();
    }
}
