/*
 * Assembles the program: the constructor makes the long-lived services, the notification
 * coordinator and the app model, and launch() adds the root model, the routes and the main window.
 * The parts refer to each other through raw pointers and guarded closures with this class as their
 * owner, so the order of creation and of teardown matters. Once running, the app model's changed()
 * signal rewires the coordinator when a library comes or goes, the first frame brings the
 * status-area item, and the settings window is made on demand. launch() has to run before
 * menuBarItem().
 */
#include "CorvaneApp.h"

#include "account/AccountService.h"
#include "account/AccountServices.h"
#include "account/AuthenticationViewModel.h"
#include "account/DefaultsSessionStore.h"
#include "account/UserRepository.h"
#include "account/WebSignInSession.h"
#include "app/ApiNotesPageSource.h"
#include "app/AppModelShell.h"
#include "app/AppRootModel.h"
#include "app/DesktopIdentity.h"
#include "app/MoveToApplications.h"
#include "app/NoteSyncPageWriter.h"
#include "app/NotificationCoordinator.h"
#include "app/ShellDictationSession.h"
#include "app/ShellRecordingSession.h"
#include "app/SyncPushProcessing.h"
#include "app/TrayItem.h"
#include "app/Updates.h"
#include "app/Website.h"
#include "app/model/AppModel.h"
#include "app/model/DictationSessionAdapter.h"
#include "app/model/LibraryHomeModel.h"
#include "app/model/MeetingDetectionAdapter.h"
#include "app/model/MeetingPromptSlot.h"
#include "app/model/RecordingSessionAdapter.h"
#include "ask_ai/AskAIScreens.h"
#include "backend/APIService.h"
#include "backend/ServiceRetryStatus.h"
#include "capture/MicrophoneCatalog.h"
#include "capture/RecordingSession.h"
#include "capture/UserNotification.h"
#include "dictation/DictationSession.h"
#include "dictation_ui/DictationHistoryViewModel.h"
#include "dictation_ui/DictationNotchController.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationOverlays.h"
#include "dictation_ui/DictationPillController.h"
#include "dictation_ui/DictationSettingsViewModel.h"
#include "home/AttachmentUploadService.h"
#include "home/HomeViewModel.h"
#include "home/UploadProgressTracker.h"
#include "home_dashboard/HomeDashboardEnvironment.h"
#include "home_dashboard/HomeDashboardScreens.h"
#include "main_window/MainWindowRoutes.h"
#include "main_window/RootViewModel.h"
#include "main_window/RouteRegistry.h"
#include "meetings/MeetingDetection.h"
#include "meetings/MeetingDetectionSettingsModel.h"
#include "note/NoteScreenModel.h"
#include "note/NoteToolsViewModel.h"
#include "note/PickedFileUploader.h"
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
#include "platform/ui/WindowPlacement.h"
#include "platform/web_auth/UrlOpenRouter.h"
#include "platform/windows/FloatingWindow.h"
#include "recording_ui/AudioImportViewModel.h"
#include "recording_ui/RecordingMenuSection.h"
#include "recording_ui/RecordingPanelController.h"
#include "recording_ui/RecordingSheetModels.h"
#include "services/AnalyticsManager.h"
#include "services/ConfigService.h"
#include "services/Connectivity.h"
#include "services/LanguageManager.h"
#include "services/PrivacyConsentManager.h"
#include "services/SystemPermissionManager.h"
#include "settings/HomeCommands.h"
#include "settings/SettingsViewModel.h"
#include "settings/SettingsWindowModel.h"
#include "tasks/TaskReminderScheduler.h"
#include "tasks/TasksScreenModel.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSessionManager>

namespace {

QUrl mainWindowUrl() {
    return QUrl(QStringLiteral("qrc:/Corvane/App/qml/MainWindow.qml"));
}

// The update component of this installation: only a configured feed could
// have one, and this desktop build ships none.
Updates &sharedUpdates() {
    // Made on the first call and then shared. The application object owns it, so the first call
    // needs qApp to exist and the reference must not be used after qApp is gone.
    static Updates *updates = [] {
        auto *made = new Updates(qApp);
        // The environment variable wins over the built-in address. Set but empty still counts as
        // set and gives an empty feed. Either way the same object is made; the feed only picks the
        // log line.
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

QCoro::Task<void> refreshProfile() {
    // An activation may come before the start-up has read the token.
    auto loading = AccountServices::load();
    co_await std::move(loading);
    // The repository and the service live in the coroutine's frame, so they stay valid across the
    // wait below even though the caller has long returned.
    UserRepository repository(APIService::shared());
    AccountService service(&repository);
    try {
        auto refreshing = service.refresh();
        co_await std::move(refreshing);
    } catch (const std::exception &) {
        // The service logs its own failures.
    }
}

} // namespace

// Makes and connects objects but shows nothing; the main window is made in launch().
// makePageWriter may be empty, which selects the standard writer, while makeAppModel is called
// unconditionally and must be set.
CorvaneApp::CorvaneApp(AppModelFactory makeAppModel, PageWriterFactory makePageWriter, QObject *parent)
    : QObject(parent) {
    // The main window's files are read and compiled on the engine's loader
    // thread while the rest of the app is made; the window is made from them
    // at launch.
    m_engine = std::make_unique<QQmlEngine>();
    // Qt Quick Controls (the tooltips, the menu bar) comes after the main
    // window's first frame.
    UiKit::prepareWithoutControls(*m_engine);
    // Serves only to start the loading early. openMainWindow() makes the window from a second
    // component for the same address and then drops this one.
    m_mainWindowComponent =
        std::make_unique<QQmlComponent>(m_engine.get(), mainWindowUrl(), QQmlComponent::Asynchronous);
    Defaults &defaults = JsonFileDefaults::standard();
    m_presenter = std::make_unique<DBusNotificationPresenter>();
    m_notifications = std::make_unique<LocalNotificationCenter>(*m_presenter, SystemClock::shared(),
                                                                SystemSleeper::shared());
    // Installs a plain pointer for the whole process; the destructor takes it out again before the
    // center is deleted.
    UserNotification::install(m_notifications.get());
    m_reminders = std::make_unique<TaskReminderScheduler>(
        *m_notifications, SystemClock::shared(), SystemSleeper::shared(), &LibraryHomeModel::completeTask);
    connect(m_reminders.get(), &TaskReminderScheduler::activationRequested, this,
            &CorvaneApp::openMainWindow);
    m_permissions = std::make_unique<SystemPermissionManager>(defaults);
    {
        // The defaults for the tasks screen, the home commands and the note page are set here,
        // while no window exists yet that could show those screens.
        TasksScreenDependencies tasks;
        tasks.permissions = m_permissions.get();
        tasks.reschedule = [reminders = m_reminders.get()] {
            reminders->requestReschedule();
        };
        tasks.screen = [](const QString &name) {
            AnalyticsManager::shared().screen(name, std::nullopt);
        };
        TasksScreenModel::setDefaultDependencies(std::move(tasks));
        HomeCommandsDependencies commands;
        commands.config = &ConfigService::shared();
        commands.openUrl = [](const QUrl &url) {
            QDesktopServices::openUrl(url);
        };
        commands.website = Website::root();
        commands.help = Website::faq();
        commands.privacy = Website::privacy();
        commands.terms = Website::terms();
        HomeCommands::setDefaultDependencies(std::move(commands));
        // The note page's tools upload attachments through the backend's service.
        m_attachmentService =
            std::make_unique<AttachmentUploadService>(APIService::shared(), SystemClock::shared());
        m_attachmentUploader = std::make_unique<PickedFileUploader>(*m_attachmentService);
        NoteScreenDependencies note;
        // The lambda holds a plain pointer to the uploader this object owns. That is why the
        // destructor replaces these defaults with empty ones.
        note.makeTools = [uploader = m_attachmentUploader.get()](Note *shown) {
            NoteToolsDependencies tools;
            tools.attachmentUploader = uploader;
            return std::make_unique<NoteToolsViewModel>(shown, tools);
        };
        NoteScreenModel::setDefaultDependencies(std::move(note));
    }
    m_pages = std::make_unique<ApiNotesPageSource>(APIService::shared());
    m_push = std::make_unique<SyncPushProcessing>(APIService::shared());
    m_session = std::make_unique<DefaultsSessionStore>(defaults);
    // Made before the coordinator, which gets a pointer to it. The addresses given at launch are
    // fed in at the very end of launch().
    m_urlEvents = std::make_unique<UrlOpenRouter>(WebSignInSession::callbackScheme);

    // 1. The delegate.
    NotificationCoordinator::Dependencies deps;
    // The coordinator receives plain pointers to members and closures over this object, so those
    // members have to exist by now and must not be replaced while it lives.
    deps.defaults = &defaults;
    deps.session = m_session.get();
    deps.clock = &SystemClock::shared();
    deps.sleeper = &SystemSleeper::shared();
    deps.pages = m_pages.get();
    // A factory passed by the caller is used as it is; without one, a NoteSyncPageWriter is made
    // over the library the coordinator hands in.
    deps.makePageWriter =
        makePageWriter ? std::move(makePageWriter) : [](QSharedPointer<StoreContainer> library) {
            return std::unique_ptr<NotePageWriting>(std::make_unique<NoteSyncPageWriter>(std::move(library)));
        };
    deps.push = m_push.get();
    deps.notifications = m_notifications.get();
    deps.reminders = m_reminders.get();
    deps.urlEvents = m_urlEvents.get();
    deps.applyAppearance = [] {
        Theme::shared()->refresh();
    };
    deps.offerMoveToApplications = &MoveToApplications::offerIfNeeded;
    deps.startAnalytics = [] {
        AnalyticsManager::shared().setup();
    };
    deps.identify = [](const QString &id, std::optional<QString> email, std::optional<QString> name) {
        AnalyticsManager::shared().identify(id, email, name);
    };
    // No service is contacted: the request is answered on the spot through the coordinator's
    // failure callback.
    deps.registerForRemoteNotifications = [](NotificationCoordinator &coordinator) {
        coordinator.didFailToRegisterForRemoteNotifications(
            QStringLiteral("This desktop has no push service for Corvane"));
    };
    deps.refreshProfile = [] {
        // QCoro starts a task at once and lets it run on after its handle is dropped, so this
        // returns at the first real wait and the refresh finishes by itself.
        auto refreshing = refreshProfile();
        Q_UNUSED(refreshing);
    };
    deps.activateApp = [this] {
        openMainWindow();
    };
    deps.hasVisibleMainWindow = [this] {
        return hasVisibleMainWindow();
    };
    deps.terminate = [] {
        QCoreApplication::quit();
    };
    deps.keepsRunningInStatusArea = [this] {
        // The question may come before the first frame, when the item is not there yet, so it is
        // made on demand. Before launch() sets m_statusItemWanted this does nothing and the answer
        // is false.
        makeStatusItem();
        return m_menuBar && m_menuBar->isShown();
    };
    m_coordinator = std::make_unique<NotificationCoordinator>(std::move(deps));

    // 2. The app model, 3. the language, 4. the update state.
    m_appModel = makeAppModel();
    LanguageManager::shared();
    // The result is unused: the call makes the Updates object and logs the feed's state now, not
    // at the first use.
    sharedUpdates();

    connect(qApp, &QCoreApplication::aboutToQuit, m_coordinator.get(),
            &NotificationCoordinator::applicationWillTerminate);
    // The coordinator is the context object, so the lambda is disconnected when it is deleted.
    // Other states, such as inactive or hidden, are not passed on.
    connect(qApp, &QGuiApplication::applicationStateChanged, m_coordinator.get(),
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    m_coordinator->applicationDidBecomeActive();
                }
            });
    // Direct, because the session manager passed along can be answered only while the signal is
    // being delivered; a queued call would come too late to hold the logout.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CorvaneApp::commitData, Qt::DirectConnection);
}

CorvaneApp::~CorvaneApp() {
    // Cleared first, so that a late question from the coordinator cannot make a new status item
    // during the teardown.
    m_statusItemWanted = false;
    // Another center may have been installed since; only this object's own is taken out.
    if (UserNotification::installed() == m_notifications.get()) {
        UserNotification::install(nullptr);
    }
    // The status item goes before the app model and the coordinator it is connected to. Next come
    // the windows, the overlays and the component, then the engine they were made with, and last
    // the root model that the main window's bindings read.
    m_menuBar.reset();
    delete m_settingsWindow;
    delete m_mainWindow;
    m_dictationOverlays.reset();
    m_mainWindowComponent.reset();
    m_engine.reset();
    m_rootModel.reset();
    // Pages made later (none should be) would not upload through the uploader that goes with the app.
    NoteScreenModel::setDefaultDependencies({});
}

// Returns a factory, not a model, so the AppModel is made when the constructor reaches that step.
// Code here that casts to AppModelShell, such as the meeting prompts and the menu's start actions,
// does nothing with a different kind of model.
CorvaneApp::AppModelFactory CorvaneApp::standardAppModel() {
    return [] {
        return std::unique_ptr<ShellAppModel>(std::make_unique<AppModelShell>(std::make_unique<AppModel>()));
    };
}

namespace {

// The recording session's floating recorder.
void wireRecordingPanel(ShellAppModel *appModel, QQmlEngine &engine) {
    // A session that is missing or not an adapter gets no floating recorder.
    auto *recording = dynamic_cast<RecordingSessionAdapter *>(appModel->recordingSession());
    if (!recording) {
        return;
    }
    // The session belongs to the app model, which outlives the engine in the destructor. The
    // guarded pointer turns a late request into no panel instead of a use of a deleted engine.
    QPointer<QQmlEngine> panelEngine(&engine);
    recording->session().makePanel =
        [panelEngine](RecordingSession &session) -> std::unique_ptr<RecordingPanel> {
        if (!panelEngine) {
            return nullptr;
        }
        auto panel =
            std::make_unique<RecordingPanelController>(*panelEngine, session, JsonFileDefaults::standard());
        // The window belongs to the panel; its address stays the same when the panel's ownership
        // passes to the caller.
        FloatingWindow *window = &panel->window();
        Theme::shared()->followReduceMotion(window,
                                            [window](bool reduce) { window->setReduceMotion(reduce); });
        return panel;
    };
}

// The status-area menu's recording section.
void addRecordingMenuSection(ShellAppModel *appModel, TrayItem &menuBar) {
    auto *recording = dynamic_cast<RecordingSessionAdapter *>(appModel->recordingSession());
    if (!recording) {
        return;
    }
    QPointer<ShellAppModel> model(appModel);
    // The model is looked up at each click, so an entry used after the model is gone does nothing.
    auto start = [model](bool meeting) {
        auto *shell = qobject_cast<AppModelShell *>(model.data());
        if (!shell) {
            return;
        }
        if (meeting) {
            shell->model().startMeetingRecording();
        } else {
            shell->model().startVoiceNoteRecording();
        }
    };
    RecordingMenuSection::Hooks hooks;
    // Asked again at each call, because the library can open or close while the menu exists.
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
    const auto detection = [model]() -> MeetingDetectionProtocol * {
        // The cast gives null for a deleted model as well as for one of another kind, so both end
        // up as no detection.
        auto *shell = qobject_cast<AppModelShell *>(model.data());
        return shell ? shell->model().meetingDetection() : nullptr;
    };
    hooks.liveMeeting = [detection]() -> std::optional<QString> {
        MeetingDetectionProtocol *meetings = detection();
        return meetings ? meetings->liveMeetingName() : std::nullopt;
    };
    hooks.recordLiveMeeting = [detection] {
        if (MeetingDetectionProtocol *meetings = detection()) {
            meetings->recordLiveMeeting();
        }
    };
    // A child of the status item, so it is deleted together with the menu that shows it.
    auto *section = new RecordingMenuSection(recording->session(), hooks, &menuBar);
    // The app model announces the detection's changes too.
    QObject::connect(appModel, &ShellAppModel::changed, section, &RecordingMenuSection::changed);
    menuBar.addRecordingSection(*section);
}

} // namespace

Updates &CorvaneApp::updates() const {
    return sharedUpdates();
}

// The order matters: the root model and the routes come before the window that uses them, the
// overlays before the meeting prompts, and the coordinator's second step and the launch addresses
// after the window. Returns false when the window cannot be made. Meant to run once, as it
// registers routes and connections without removing earlier ones.
bool CorvaneApp::launch(const QStringList &launchUrls) {
    m_coordinator->applicationWillFinishLaunching();

    m_appModel->setOpenMainWindow([guard = QPointer<CorvaneApp>(this)] {
        if (guard) {
            guard->openMainWindow();
        }
    });
    // Needed before openMainWindow(), which passes it to the window as its root property. The
    // sign-in factory given here runs for each visit of the authentication route.
    m_rootModel = std::make_unique<AppRootModel>(
        *m_appModel, &updates(),
        [] {
            auto signIn = std::make_unique<AuthenticationViewModel>();
            signIn->setLegalPages(Website::terms(), Website::privacy());
            return std::unique_ptr<QObject>(std::move(signIn));
        },
        [](const QUrl &url) { QDesktopServices::openUrl(url); });
    m_rootModel->setTokenSurvivesRestart(&AccountServices::tokenSurvivesRestart);
    // Storage may fail after the route has settled. Without this the notice would wait for the
    // next route change.
    connect(&KeychainWorker::shared(), &KeychainWorker::unavailable, m_rootModel.get(),
            &AppRootModel::keyringChanged);
    m_rootModel->setHomeModelFactory([appModel = QPointer<ShellAppModel>(m_appModel.get())](
                                         QSharedPointer<StoreContainer> library) {
        auto home = std::make_shared<LibraryHomeModel>(std::move(library));
        RootDependencies deps;
        // RootViewModel works on a reference to the home model's view model, so it also receives
        // shared ownership of the home model to keep that reference valid.
        deps.owner = home;
        deps.endExpiredSession = [appModel] {
            if (appModel) {
                appModel->handleSessionExpired();
            }
        };
        // The record and import sheets over this library's home model and
        // the app model's recording session.
        deps.sheetModel = [appModel, weakHome = std::weak_ptr<LibraryHomeModel>(home)](
                              const QString &route,
                              const QVariantMap &arguments) -> std::unique_ptr<QObject> {
            // The closure holds the home model weakly and so does not prolong the library's life;
            // a sheet asked for after it is gone gets null.
            const std::shared_ptr<LibraryHomeModel> home = weakHome.lock();
            if (!home) {
                return nullptr;
            }
            // Looked up when a sheet opens, not when the library does. Without a recording session
            // the sheets are still made, with a null session.
            auto *recording =
                appModel ? dynamic_cast<RecordingSessionAdapter *>(appModel->recordingSession()) : nullptr;
            const RecordingSheetModels sheets({recording ? &recording->session() : nullptr,
                                               &MicrophoneCatalog::shared(), &ConfigService::shared(),
                                               &PrivacyConsentManager::shared(),
                                               &UploadProgressTracker::shared()});
            return sheets.make(route, arguments, home, &home->viewModel());
        };
        deps.chooseAudioFile = &AudioImportViewModel::chooseAudioFile;
        return std::unique_ptr<QObject>(std::make_unique<RootViewModel>(home->viewModel(), std::move(deps)));
    });

    // The accessibility grant's "Open Settings": no desktop page grants it.
    AppNotices::instance().observe(AppNotices::OpenDictationSetupRequested, this,
                                   [this](const QVariantMap &) { openDictationSettings(); });

    RouteRegistry::shared().add(RecordingSheetModels::captureRoute(), RecordingSheetModels::captureScreen());
    // Ask AI's full page; a session it finds expired ends as the window's own do.
    AskAIScreenDependencies askAI;
    askAI.sessionExpired = [appModel = QPointer<ShellAppModel>(m_appModel.get())] {
        if (appModel) {
            appModel->handleSessionExpired();
        }
    };
    AskAIScreens::setDefaults(std::move(askAI));
    RouteRegistry::shared().add(AskAIScreens::route, AskAIScreens::routeScreen());
    configureHomePane();
    HomeDashboardScreens::registerRoutes(RouteRegistry::shared());
    RouteRegistry::shared().add(RecordingSheetModels::audioImportRoute(),
                                RecordingSheetModels::audioImportScreen());
    RouteRegistry::shared().add(QStringLiteral("tasks"),
                                QUrl(QStringLiteral("qrc:/Corvane/Tasks/qml/TasksRoute.qml")));
    configureDictationHistory();
    RouteRegistry::shared().add(
        QStringLiteral("dictations"),
        QUrl(QStringLiteral("qrc:/Corvane/DictationUi/qml/DictationHistoryRoute.qml")));
    RouteRegistry::shared().add(MainWindowRoutes::note,
                                QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteRoute.qml")));
    RouteRegistry::shared().add(MainWindowRoutes::noteEditor.name,
                                QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteEditorRoute.qml")));
    // The status-area item and its menu (Qt Widgets' first menu and
    // style, the status area's bus calls) come after the first frame too.
    m_statusItemWanted = true;
    // Until this runs the window has no status menu; makeStatusItem() then sets it on the window
    // that already exists. If something asks for the item earlier, the call here finds it made and
    // returns.
    connect(
        m_rootModel.get(), &AppRootModel::firstFrameShownChanged, this,
        [this] {
            DesktopIdentity::applyWindowIcon();
            if (m_engine) {
                UiKit::plainToolTips(*m_engine);
            }
            makeStatusItem();
        },
        Qt::SingleShotConnection);
    wireRecordingPanel(m_appModel.get(), *m_engine);
    // Without a dictation adapter there are no overlays, and wireMeetingPrompts() then leaves out
    // its pointer and notch hooks.
    if (auto *dictation = dynamic_cast<DictationSessionAdapter *>(m_appModel->dictationSession())) {
        m_dictationOverlays =
            std::make_unique<DictationOverlays>(dictation->session(), *m_engine, JsonFileDefaults::standard(),
                                                [] { return Connectivity::shared().isOnline(); });
        // The pill, the notch and their windows take the calmer animations the desktop asks for.
        DictationOverlayModel *overlays = &m_dictationOverlays->model();
        Theme::shared()->followReduceMotion(overlays,
                                            [overlays](bool reduce) { overlays->setReduceMotion(reduce); });
    }
    // Has to follow the overlays: it returns before setting the overlay hooks when they do not
    // exist, and nothing calls it again.
    wireMeetingPrompts();
    wireMainWindowContent();
    connect(m_appModel.get(), &ShellAppModel::changed, this, [this] {
        const bool hasLibrary = !m_appModel->libraryContainer().isNull();
        // changed() comes for many reasons, so the content is rewired only when having a library
        // flips. Going from none to one rewires; a new maintenance message with the same library
        // does not.
        if (hasLibrary != m_hadLibrary) {
            wireMainWindowContent();
        }
    });
    openMainWindow();
    // The window's file failed to load or is not a window. The coordinator's second step and the
    // launch addresses are skipped and the caller learns of it.
    if (!m_mainWindow) {
        return false;
    }
    m_coordinator->applicationDidFinishLaunching();
    // Last, so that an address given on the command line is handled only after the coordinator has
    // finished launching.
    m_urlEvents->open(launchUrls);
    return true;
}

// Call it only after launch() and while the engine exists. Otherwise makeStatusItem() makes
// nothing and there is no item to return.
TrayItem &CorvaneApp::menuBarItem() {
    makeStatusItem();
    return *m_menuBar;
}

void CorvaneApp::makeStatusItem() {
    // Several paths lead here: the first frame, menuBarItem() and the coordinator's question. The
    // first one to pass makes the item and the others find it.
    if (m_menuBar || !m_statusItemWanted || !m_engine) {
        return;
    }
    m_menuBar = std::make_unique<TrayItem>(m_appModel.get(), &updates());
    connect(m_menuBar.get(), &TrayItem::openMainWindowRequested, this, &CorvaneApp::openMainWindow);
    connect(m_menuBar.get(), &TrayItem::openSettingsRequested, this, &CorvaneApp::openSettings);
    connect(m_menuBar.get(), &TrayItem::quitRequested, m_coordinator.get(),
            &NotificationCoordinator::requestQuit);
    m_menuBar->show();
    addRecordingMenuSection(m_appModel.get(), *m_menuBar);
    // A window made before the item was given a null menu, so it is set now. In the opposite order
    // openMainWindow() passes the item as an initial property.
    if (m_mainWindow) {
        m_mainWindow->setProperty("statusMenu", QVariant::fromValue<QObject *>(m_menuBar.get()));
    }
}

// Connects the meeting detection to the settings window and to the dictation overlays. Each
// missing piece ends it early: no adapter means nothing at all, no prompt slot leaves just the
// settings hook, and no overlays leaves out the two hooks about the pointer and the notch.
void CorvaneApp::wireMeetingPrompts() {
    auto *shell = dynamic_cast<AppModelShell *>(m_appModel.get());
    auto *adapter =
        shell ? dynamic_cast<MeetingDetectionAdapter *>(shell->model().meetingDetection()) : nullptr;
    if (!adapter) {
        return;
    }
    const QPointer<CorvaneApp> self(this);
    adapter->detection().openSettingsWindow = [self] {
        if (self) {
            self->openSettings();
        }
    };
    auto *slot = dynamic_cast<MeetingPromptSlot *>(adapter->promptHost());
    if (!slot) {
        return;
    }
    Theme::shared()->followReduceMotion(&adapter->detection(),
                                        [slot](bool reduce) { slot->setReduceMotion(reduce); });
    if (!m_dictationOverlays) {
        return;
    }
    // The countdowns hold while the pointer rests on the pill or inside the
    // notch, and the detected one while the notch peeks.
    slot->pointerOverOverlay = [self] {
        // The overlays are looked up at each call, since the destructor deletes them before the
        // app model that holds these hooks.
        const DictationOverlays *overlays = self ? self->m_dictationOverlays.get() : nullptr;
        if (!overlays) {
            return false;
        }
        const QPoint pointer = QCursor::pos();
        // The pill is tested against its window's geometry, the notch against its target frame.
        // Hidden overlays do not count, even with the pointer at their place.
        if (overlays->pill() && overlays->pill()->isVisible() &&
            overlays->pill()->window().geometry().contains(pointer)) {
            return true;
        }
        return overlays->notch() && overlays->notch()->isVisible() &&
               overlays->notch()->targetFrame().contains(pointer);
    };
    slot->notchPeeking = [self] {
        const DictationOverlays *overlays = self ? self->m_dictationOverlays.get() : nullptr;
        return overlays && overlays->notch() && overlays->notch()->isVisible() && overlays->model().peeking();
    };
}

void CorvaneApp::configureHomePane() {
    HomeDashboardEnvironment::Services services;
    services.meetingDetection = [guard = QPointer<ShellAppModel>(m_appModel.get())]() -> QObject * {
        // The detection is looked up at each call, and the pane receives the detection itself, not
        // its adapter. Null covers a deleted model, another kind of model and a model without
        // detection.
        auto *shell = dynamic_cast<AppModelShell *>(guard.data());
        auto *adapter =
            shell ? dynamic_cast<MeetingDetectionAdapter *>(shell->model().meetingDetection()) : nullptr;
        return adapter ? &adapter->detection() : nullptr;
    };
    services.dictation = [guard = QPointer<ShellAppModel>(m_appModel.get())]() -> QObject * {
        auto *adapter = guard ? dynamic_cast<DictationSessionAdapter *>(guard->dictationSession()) : nullptr;
        return adapter ? &adapter->session() : nullptr;
    };
    services.openDictationSettings = [guard = QPointer<CorvaneApp>(this)] {
        if (guard) {
            guard->openDictationSettings();
        }
    };
    HomeDashboardEnvironment::shared().configure(std::move(services));
}

void CorvaneApp::configureDictationHistory() {
    DictationHistoryDependencies history;
    history.session = [guard = QPointer<ShellAppModel>(m_appModel.get())]() -> DictationSession * {
        auto *adapter = guard ? dynamic_cast<DictationSessionAdapter *>(guard->dictationSession()) : nullptr;
        return adapter ? &adapter->session() : nullptr;
    };
    // The page's Settings button opens the settings window on its Dictation tab.
    history.openSettings = [guard = QPointer<CorvaneApp>(this)] {
        if (guard) {
            // Set before the window opens, so that a window made by the next call finds the
            // request already there.
            SettingsRoute::shared().setRequestedTab(SettingsTab::rawValue(SettingsTab::Dictation));
            guard->openSettings();
        }
    };
    DictationHistoryViewModel::setDefaultDependencies(std::move(history));
}

// Runs at launch, when a library comes or goes, and each time the main window becomes visible, so
// each step here must bear being repeated with the same values.
void CorvaneApp::wireMainWindowContent() {
    // Recorded first: if a step below makes the app model emit changed(), the comparison in
    // launch() already sees the new state and does not start this again.
    m_hadLibrary = !m_appModel->libraryContainer().isNull();
    m_coordinator->setOpenMainWindow([guard = QPointer<ShellAppModel>(m_appModel.get()), this] {
        if (guard) {
            openMainWindow();
        }
    });
    // The sessions are handed over before the library, and again on each run, since they may
    // differ from one library to the next. Without a library an empty pointer is passed.
    m_coordinator->setRecordingSession(m_appModel->recordingSession());
    m_coordinator->setDictationSession(m_appModel->dictationSession());
    m_coordinator->configure(m_appModel->libraryContainer());
    // On sign-out the coordinator is given an empty library through this hook, without waiting for
    // the next run of this method.
    m_appModel->setOnSignOut([guard = QPointer<NotificationCoordinator>(m_coordinator.get())] {
        if (guard) {
            guard->configure({});
        }
    });
    updates().observe(m_appModel.get());
}

// Brings the existing window to the front, or makes it when there is none. Needs m_rootModel,
// which launch() sets first.
void CorvaneApp::openMainWindow() {
    if (m_mainWindow) {
        m_mainWindow->show();
        m_mainWindow->raise();
        m_mainWindow->requestActivate();
        return;
    }
    if (!m_engine) {
        return;
    }
    // Made from the files read since the start (waiting for the rest, if any).
    QQmlComponent component(m_engine.get(), mainWindowUrl());
    // Dropped only after the component above has been made, so the files loaded early are still
    // held when the new one asks for them.
    m_mainWindowComponent.reset();
    // Initial properties are in place before the window's bindings first run, so these never see
    // an unset root. The status menu is usually still null here.
    QObject *made = component.createWithInitialProperties({
        {QStringLiteral("root"), QVariant::fromValue<QObject *>(m_rootModel.get())},
        {QStringLiteral("coordinator"), QVariant::fromValue<QObject *>(m_coordinator.get())},
        {QStringLiteral("retries"), QVariant::fromValue<QObject *>(&ServiceRetryStatus::shared())},
        {QStringLiteral("statusMenu"), QVariant::fromValue<QObject *>(m_menuBar.get())},
    });
    m_mainWindow = qobject_cast<QQuickWindow *>(made);
    if (!m_mainWindow) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("MainWindow"), component.errorString());
        // Either null or an object that is not a window; delete copes with both. The next call
        // tries again from the start.
        delete made;
        return;
    }
    WindowPlacement::apply(m_mainWindow); // before it shows, when the event loop runs next
    // The window runs what the engine makes asynchronously (list rows,
    // loaders) between its frames, as an application engine has it do.
    if (!m_engine->incubationController()) {
        m_engine->setIncubationController(m_mainWindow->incubationController());
    }
    // The signal is declared in QML and unknown to the C++ type, so it can be connected only by
    // its text signature. A misspelt name fails at run time, not at compile time.
    connect(m_mainWindow, SIGNAL(settingsRequested()), this, SLOT(openSettings()));
    connect(m_mainWindow, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            wireMainWindowContent();
        }
    });
}

// Makes the window and its models when there is none, then brings it to the front. Ownership
// changes on the way: the models hang on the window model, and that becomes the window's child
// once the window exists.
void CorvaneApp::openSettings() {
    if (!m_settingsWindow && m_engine) {
        // The window's models live as long as the window: closing it starts
        // the next opening on a fresh account load.
        auto *settings = new SettingsViewModel();
        SettingsWindowDependencies deps;
        deps.defaults = &JsonFileDefaults::standard();
        deps.applyAppearance = [] {
            if (Theme *theme = Theme::shared()) {
                theme->refresh();
            }
        };
        deps.config = &ConfigService::shared();
        // These closures use this object directly; the destructor deletes the settings window, and
        // with it their holder, while the app model still exists.
        deps.hasLibrary = [this] {
            return m_appModel && !m_appModel->libraryContainer().isNull();
        };
        deps.isOnline = [] {
            return Connectivity::shared().isOnline();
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
        deps.website = Website::root();
        deps.terms = Website::terms();
        deps.privacy = Website::privacy();
        deps.version = QCoreApplication::applicationVersion();
        auto *model = new SettingsWindowModel(*settings, std::move(deps));
        // The window model works on a reference to this object, so making it a child ties their
        // lifetimes together.
        settings->setParent(model);

        // The dictation page and the meeting detection pane over the app
        // model's sessions, when it has them.
        QObject *dictationSettings = nullptr;
        if (auto *dictation = dynamic_cast<DictationSessionAdapter *>(m_appModel->dictationSession())) {
            // A child of the window model, so the failure path below, which deletes just that
            // model, removes this one too.
            dictationSettings = new DictationSettingsViewModel(dictation->session(), {}, model);
        }
        QObject *meetingSettings = nullptr;
        auto *shell = dynamic_cast<AppModelShell *>(m_appModel.get());
        if (auto *meetings = shell
                                 ? dynamic_cast<MeetingDetectionAdapter *>(shell->model().meetingDetection())
                                 : nullptr) {
            meetingSettings = new MeetingDetectionSettingsModel(meetings->detection(), {}, model);
        }
        QQmlComponent component(m_engine.get(),
                                QUrl(QStringLiteral("qrc:/Corvane/App/qml/SettingsWindow.qml")));
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("updates"), QVariant::fromValue<QObject *>(&updates())},
             {QStringLiteral("model"), QVariant::fromValue<QObject *>(model)},
             {QStringLiteral("dictationSettings"), QVariant::fromValue<QObject *>(dictationSettings)},
             {QStringLiteral("meetingDetectionSettings"), QVariant::fromValue<QObject *>(meetingSettings)}});
        m_settingsWindow = qobject_cast<QQuickWindow *>(made);
        // The model has no parent yet, so it is deleted by hand here. The QML object goes first
        // because its properties point to the model.
        if (!m_settingsWindow) {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Settings"), component.errorString());
            delete made;
            delete model;
            return;
        }
        // From here on, deleting the window also deletes the models, and with them the connections
        // below that use the model as their context.
        model->setParent(m_settingsWindow);
        QQuickWindow *window = m_settingsWindow;
        WindowPlacement::apply(window, m_mainWindow);
        connect(model, &SettingsWindowModel::closeRequested, window, &QQuickWindow::close);
        // Closing only hides a window, so hiding is taken as the end of it. The deletion is
        // deferred because this runs inside the window's own signal.
        connect(window, &QQuickWindow::visibleChanged, window, [window] {
            if (!window->isVisible()) {
                window->deleteLater();
            }
        });
        connect(&Connectivity::shared(), &Connectivity::isOnlineChanged, model,
                &SettingsWindowModel::changed);
        connect(qApp, &QGuiApplication::applicationStateChanged, model, [model](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                model->applicationActivated();
            }
        });
        AppNotices::instance().observe(AppNotices::RemoteAccountChanged, model,
                                       [model](const QVariantMap &) { model->accountChanged(); });
        // Kept on the heap because the lambda is not mutable and still has to remember the last
        // state between calls.
        auto hadLibrary = std::make_shared<bool>(!m_appModel->libraryContainer().isNull());
        connect(m_appModel.get(), &ShellAppModel::changed, model, [this, model, hadLibrary] {
            const bool hasLibrary = !m_appModel->libraryContainer().isNull();
            // Only a flip reloads the account: opening a library goes from false to true and
            // triggers it once, and further changes with the library open do not.
            if (hasLibrary != *hadLibrary) {
                *hadLibrary = hasLibrary;
                model->accountChanged();
            }
        });
    }
    // Reached by a new window and by one already open, which is raised without being made again.
    if (m_settingsWindow) {
        m_settingsWindow->show();
        m_settingsWindow->raise();
        m_settingsWindow->requestActivate();
    }
}

void CorvaneApp::openDictationSettings() {
    // Requested first, so both a new window and one already open find the tab when openSettings()
    // brings them up.
    SettingsRoute::shared().setRequestedTab(SettingsTab::rawValue(SettingsTab::Dictation));
    openSettings();
}

bool CorvaneApp::hasVisibleMainWindow() const {
    return m_mainWindow && m_mainWindow->isVisible();
}

void CorvaneApp::commitData(QSessionManager &manager) {
    // The coordinator is asked first. Asking the session manager for interaction can block until
    // the desktop agrees, so that happens only when there is a reason to hold the logout; if
    // interaction is refused, the logout goes on.
    if (!m_coordinator->sessionMayEnd() && manager.allowsInteraction()) {
        manager.cancel();
        // Hands the permission to interact back, so that the desktop can let other programs have
        // their turn.
        manager.release();
    }
}
