#pragma once

#include "app/NotePageWriting.h"
#include "app/PushProcessing.h"
#include "platform/async/CancelToken.h"
#include "platform/notifications/NotificationResponse.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QSharedPointer>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Defaults;
class ProcessingWatch;
class Sleeper;
class NotesPageSource;
class SessionStoring;
class ShellDictationSession;
class ShellRecordingSession;
class TaskReminderScheduler;
class UrlOpenRouter;
class NotificationCenter;
class StoreContainer;

// Where the desktop reaches the app outside its windows: the launch, the
// activation, the request to quit and the end of the process, URL open
// events, remote-notification payloads and the user's answers to shown
// notifications. Turns content notifications and activations into a
// reconciliation of the open library with the backend (or marks one pending
// while no library is open), reconciles on its own while a note of the open
// library is being processed (ProcessingWatch: the finished work no push
// brings), and guards the quit while a recording runs or is being saved.
// Main thread.
class NotificationCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app's one delegate is made by the app")
public:
    static inline const QString pendingReconciliationKey =
        QStringLiteral("mac.notifications.pending_reconciliation");
    static inline const QString deviceTokenKey = QStringLiteral("device_token");
    static constexpr int pageSize = 100;
    // Shown in front: banner, list, sound and badge.
    static constexpr int presentationOptions = 16 | 8 | 2 | 1;

    // The answer to a request to quit.
    enum class TerminateReply { terminateNow, cancel };
    // The alert the quit guard shows.
    enum class QuitAlert { Saving, LoseRecording };
    Q_ENUM(QuitAlert)

    struct Dependencies {
        Defaults *defaults = nullptr;
        SessionStoring *session = nullptr;
        Clock *clock = nullptr;
        // The waits between the reconciliations of notes being processed.
        Sleeper *sleeper = nullptr;
        NotesPageSource *pages = nullptr;
        // A writer of server notes into the given library.
        std::function<std::unique_ptr<NotePageWriting>(QSharedPointer<StoreContainer>)> makePageWriter;
        PushProcessing *push = nullptr;
        // Its responses are routed to notification response handling; may be null.
        NotificationCenter *notifications = nullptr;
        TaskReminderScheduler *reminders = nullptr;
        // The URL open events of the single-instance channel; may be null.
        UrlOpenRouter *urlEvents = nullptr;
        // Launch and activation steps; each may be empty.
        std::function<void()> applyAppearance;
        std::function<bool()> offerMoveToApplications;
        std::function<void()> startAnalytics;
        std::function<void(const QString &distinctId, std::optional<QString> email,
                           std::optional<QString> name)>
            identify;
        // Asks the desktop for remote notifications; answers through
        // didRegisterForRemoteNotifications / didFailToRegisterForRemoteNotifications.
        std::function<void(NotificationCoordinator &)> registerForRemoteNotifications;
        // Starts a refresh of the signed-in account's profile.
        std::function<void()> refreshProfile;
        // Brings the app to the front (from a notification response).
        std::function<void()> activateApp;
        // Whether a window of the app is visible and can be the main window.
        std::function<bool()> hasVisibleMainWindow;
        // Ends the process (after the quit guard agreed).
        std::function<void()> terminate;
        // Whether the app stays reachable from the status area once its last window closes.
        std::function<bool()> keepsRunningInStatusArea;
    };

    explicit NotificationCoordinator(Dependencies dependencies, QObject *parent = nullptr);
    ~NotificationCoordinator() override;

    // Wiring by the main window.
    void setRecordingSession(ShellRecordingSession *session) { m_recordingSession = session; }
    void setDictationSession(ShellDictationSession *session) { m_dictationSession = session; }
    void setOpenMainWindow(std::function<void()> open);
    // The open library, or null when it was released (which cancels a running reconciliation).
    void configure(QSharedPointer<StoreContainer> container);

    // Platform events.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();
    void didRegisterForRemoteNotifications(const QByteArray &deviceToken);
    void didFailToRegisterForRemoteNotifications(const QString &description);
    void didReceiveRemoteNotification(const QVariantMap &userInfo);
    void didReceiveNotificationResponse(const NotificationResponse &response);
    // A URL the app was opened with, as text.
    void handleURLEvent(const QString &text);
    // The browser handed a sign-in callback back: brings the main window up and to the front.
    void signInCallbackArrived();

    // Starts a reconciliation, or marks one pending when no library is open.
    void requestReconciliation();
    bool isReconciling() const { return m_running.has_value(); }
    const ProcessingWatch &processingWatch() const { return *m_processing; }

    // Every way of quitting ends here: runs the guard and terminates when it agrees.
    Q_INVOKABLE void requestQuit();
    // The answer to the lose-recording alert: true discards the recording and quits.
    Q_INVOKABLE void answerQuitAlert(bool quitAnyway);
    // The main window is being closed: true lets it close. Without a status
    // area item that keeps the app reachable, closing it is a request to quit.
    Q_INVOKABLE bool mainWindowClosing();
    // The desktop session is ending: false asks it to wait (the guard refused).
    bool sessionMayEnd();

    // The note id of a notification's "note_id": an integer as is, a text of
    // an optional sign and decimal digits; anything else gives none.
    static std::optional<qint64> noteId(const QVariant &value);

Q_SIGNALS:
    // The quit guard refused: show this alert.
    void quitAlertRequested(QuitAlert alert);
    // A reconciliation run ended (successfully or not).
    void reconciliationFinished(bool succeeded);

private:
    QCoro::Task<void> runReconciliation(QSharedPointer<StoreContainer> container, QDateTime startDate,
                                        CancelToken cancel, quint64 run);
    QCoro::Task<void> reconcile(QSharedPointer<StoreContainer> container, QDateTime startDate,
                                CancelToken cancel);
    void handlePayload(const QVariantMap &userInfo);
    void uploadDeviceToken();
    bool isSignedIn() const;

    Dependencies m_deps;
    ShellRecordingSession *m_recordingSession = nullptr;
    ShellDictationSession *m_dictationSession = nullptr;
    std::function<void()> m_openMainWindow;
    QSharedPointer<StoreContainer> m_container;
    struct Running {
        quint64 run;
        CancelToken cancel;
    };
    std::optional<Running> m_running;
    std::optional<QCoro::Task<void>> m_reconciliationTask;
    quint64 m_runCounter = 0;
    std::optional<QCoro::Task<void>> m_tokenUpload;
    bool m_observing = false;
    std::unique_ptr<ProcessingWatch> m_processing;
};
