#pragma once

#include "account/DefaultsSessionStore.h"
#include "app/model/AppModelOptions.h"
#include "app/model/AppModelParts.h"
#include "app/model/StartupServing.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSharedPointer>
#include <functional>
#include <memory>
#include <optional>

class AppNotices;
class Defaults;
class Sleeper;
class StoreContainer;

// The application-wide model: the route the main window shows, the start-up,
// the open library of the signed-in account with its first download, the
// sessions and meeting detection it keeps in step with the route, the
// upload-waiting pass, and sign-out with the removal of an account's data.
//
// One per process, made by the application; main thread only. Tasks it starts
// hold it weakly.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one app model")
    Q_PROPERTY(Route route READ route NOTIFY routeChanged)
    Q_PROPERTY(QString maintenanceMessage READ maintenanceMessageText NOTIFY maintenanceMessageChanged)
    Q_PROPERTY(bool hasMaintenanceMessage READ hasMaintenanceMessage NOTIFY maintenanceMessageChanged)
    Q_PROPERTY(
        QString signedOutDeviceNotice READ signedOutDeviceNoticeText NOTIFY signedOutDeviceNoticeChanged)
    Q_PROPERTY(
        bool hasSignedOutDeviceNotice READ hasSignedOutDeviceNotice NOTIFY signedOutDeviceNoticeChanged)
    Q_PROPERTY(bool sessionEndedByServer READ sessionEndedByServer NOTIFY sessionEndedByServerChanged)
    Q_PROPERTY(bool libraryReplaced READ libraryReplaced NOTIFY libraryReplacedChanged)
    Q_PROPERTY(QObject *syncViewModel READ syncViewModelObject NOTIFY syncViewModelChanged)
    Q_PROPERTY(bool isLibraryOpen READ isLibraryOpen NOTIFY libraryContainerChanged)
    Q_PROPERTY(bool startupInProgress READ startupInProgress NOTIFY startupInProgressChanged)
    Q_PROPERTY(bool hasStarted READ hasStarted NOTIFY hasStartedChanged)
    Q_PROPERTY(bool isRecordingBusy READ isRecordingBusy NOTIFY sessionsChanged)
    Q_PROPERTY(bool isDictationBusy READ isDictationBusy NOTIFY sessionsChanged)

public:
    // What the main window shows, in this order.
    enum class Route {
        Startup,
        Maintenance,
        ForceUpdate,
        Onboarding,
        Authentication,
        Sync,
        StorageError,
        Home
    };
    Q_ENUM(Route)

    using RecordingMode = RecordingSessionProtocol::RecordingMode;

    using Options = AppModelOptions;

    // With the application's own parts and options.
    explicit AppModel(QObject *parent = nullptr);
    AppModel(AppModelParts parts, Options options, QObject *parent = nullptr);
    ~AppModel() override;

    // Published state.
    Route route() const { return m_route; }
    std::optional<QString> maintenanceMessage() const { return m_maintenanceMessage; }
    QString maintenanceMessageText() const { return m_maintenanceMessage.value_or(QString()); }
    bool hasMaintenanceMessage() const { return m_maintenanceMessage.has_value(); }
    std::optional<QString> signedOutDeviceNotice() const { return m_signedOutDeviceNotice; }
    QString signedOutDeviceNoticeText() const { return m_signedOutDeviceNotice.value_or(QString()); }
    bool hasSignedOutDeviceNotice() const { return m_signedOutDeviceNotice.has_value(); }
    bool sessionEndedByServer() const { return m_sessionEndedByServer; }
    // The library was damaged when it was last opened: it was set aside and a
    // new one is being downloaded (an alert tells the user).
    bool libraryReplaced() const { return m_libraryReplaced; }
    FirstDownloadProtocol *syncViewModel() const { return m_syncViewModel.get(); }
    QObject *syncViewModelObject() const;
    QSharedPointer<StoreContainer> libraryContainer() const { return m_libraryContainer; }
    bool isLibraryOpen() const { return !m_libraryContainer.isNull(); }
    bool startupInProgress() const { return m_startupInProgress; }
    bool hasStarted() const { return m_hasStarted; }
    bool isRecordingBusy() const;
    bool isDictationBusy() const;
    bool isUploadingPending() const { return m_uploadingPending; }
    // The signed-in account's first download is done (per-account "initial_sync_complete").
    bool initialSyncComplete() const;

    RecordingSessionProtocol *recordingSession() const { return m_parts.recordingSession.get(); }
    DictationSessionProtocol *dictationSession() const { return m_parts.dictationSession.get(); }
    MeetingDetectionProtocol *meetingDetection() const { return m_meetingDetection.get(); }
    ActiveAccountRefresh &activeAccountRefresh() const { return *m_activeAccountRefresh; }
    const SessionStoring &sessionStore() const { return m_sessionStore; }

    // Set by the main window: opens it / hands an absent library to the delegate at sign-out.
    void setOpenMainWindow(std::function<void()> open);
    void setOnSignOut(std::function<void()> hook);
    Q_INVOKABLE void openMainWindow();

    // The start-up: server-change reset, purge, route startup, launch tasks,
    // then the route of their outcome and the warm-up. A call while one runs
    // returns at once. Never fails.
    QCoro::Task<void> start();
    // The main window's first showing: starts once per process.
    Q_INVOKABLE void startOnce();
    // "Try again" / "Check again" of the maintenance and forced-update screens.
    Q_INVOKABLE void restart();

    // Opens the signed-in account's library and shows its first download or
    // home. A damaged library is set aside and a new one made; a library the
    // stored sync state does not describe (made afresh, or another one than
    // the state was written for) gets the first download whatever `needsSync`.
    void enterLibrary(bool needsSync);
    // "Try again" of the storage-error screen.
    Q_INVOKABLE void retryLibrary();
    // "Sign in again" of the storage-error screen: sign-out keeping the data, then sign-in.
    Q_INVOKABLE void signInAgain();
    Q_INVOKABLE void finishOnboarding();
    // The sign-in screen's completion. An empty `signedOutDevice` means none.
    Q_INVOKABLE void didAuthenticate(bool notesExist, const QString &signedOutDevice = QString());
    Q_INVOKABLE void finishSync();
    // The upload-waiting pass; requests during a pass collapse into one more.
    void uploadPending();
    void offerLeftoverRecordings();
    void purgePendingAccounts();

    // Application events.
    void applicationDidBecomeActive();
    // The backend ended the session (also on every "TokenRefreshRefused"
    // notice): on the home and sync routes, sign-out keeping unsent work, a
    // guest token, then the sign-in screen with the session-expired alert.
    Q_INVOKABLE void handleSessionExpired();
    Q_INVOKABLE void signOut(bool removeData);
    Q_INVOKABLE bool signOutLosesWork() const;
    void startRecording(std::optional<RecordingMode> mode);
    Q_INVOKABLE void startVoiceNoteRecording() { startRecording(RecordingMode::VoiceNote); }
    Q_INVOKABLE void startMeetingRecording() { startRecording(RecordingMode::Meeting); }
    void removeAccountData(qint64 userID);

    // Alert dismissals.
    Q_INVOKABLE void dismissSessionExpiredAlert();
    Q_INVOKABLE void dismissSignedOutDeviceNotice();
    Q_INVOKABLE void dismissLibraryReplacedNotice();

    // How many notes of the library never reached the backend and were not
    // deleted (recordings waiting for upload among them); nullopt when the
    // library cannot be read.
    static std::optional<qint64> unsentNoteCount(const QSharedPointer<StoreContainer> &library);
    // Whether the account holds text typed into notes that the backend has
    // not taken yet (its kept drafts).
    static bool holdsDrafts(const Defaults &defaults, qint64 userID);
    // Whether the account holds kept drafts or its library, opened with
    // `openLibrary`, holds unsent notes; true too when it cannot be opened or read.
    static bool holdsUnsentWork(const std::function<QSharedPointer<StoreContainer>(qint64)> &openLibrary,
                                const Defaults &defaults, qint64 userID);

    static inline const QString attachmentsFolderName = QStringLiteral("CorvaneAttachments");

Q_SIGNALS:
    void routeChanged();
    void maintenanceMessageChanged();
    void signedOutDeviceNoticeChanged();
    void sessionEndedByServerChanged();
    void libraryReplacedChanged();
    void syncViewModelChanged();
    void libraryContainerChanged();
    void startupInProgressChanged();
    void hasStartedChanged();
    // A change of the recording session, the dictation session or the meeting detection.
    void sessionsChanged();

private:
    void setRoute(Route route);
    void routeDidChange();
    void setMaintenanceMessage(std::optional<QString> message);
    void setSignedOutDeviceNotice(std::optional<QString> notice);
    void setSessionEndedByServer(bool ended);
    void setLibraryReplaced(bool replaced);
    void enterLibrary(bool needsSync, bool syncStateJustWritten);
    // Records `library` as the one the account's sync state describes; false
    // (with the state forgotten) when the state was about another library.
    bool adoptLibrary(const StoreContainer &library, qint64 userID, bool syncStateJustWritten);
    void setSyncViewModel(std::unique_ptr<FirstDownloadProtocol> model);
    void dropSyncViewModel();
    void setLibraryContainer(QSharedPointer<StoreContainer> container);
    void setStartupInProgress(bool inProgress);
    void forgetSyncedPushToken();
    void removeSignedOutAccountData(qint64 userID);
    void firstDownloadFinished(qint64 userID, const QDateTime &startedAt);
    void installObservers();
    void installSessionHooks();
    static QCoro::Task<void> runUploadPass(QPointer<AppModel> self, std::shared_ptr<HomeModelProtocol> home,
                                           AppNotices *notices);
    static QCoro::Task<void> purgeLater(QPointer<AppModel> self, Sleeper *sleeper);

    AppModelParts m_parts;
    Options m_options;
    Defaults &m_defaults;
    DefaultsSessionStore m_sessionStore;
    std::unique_ptr<MeetingDetectionProtocol> m_meetingDetection;
    std::unique_ptr<ActiveAccountRefresh> m_activeAccountRefresh;
    bool m_uploadingPending = false;
    bool m_uploadPendingAgain = false;
    bool m_leftoversOffered = false;
    std::function<void()> m_openMainWindow;
    std::function<void()> m_onSignOut;
    std::optional<QString> m_signedOutDeviceNotice;
    bool m_sessionEndedByServer = false;
    bool m_libraryReplaced = false;
    Route m_route = Route::Startup;
    std::unique_ptr<FirstDownloadProtocol> m_syncViewModel;
    QSharedPointer<StoreContainer> m_libraryContainer;
    std::optional<QString> m_maintenanceMessage;
    bool m_hasStarted = false;
    bool m_startupInProgress = false;
};
