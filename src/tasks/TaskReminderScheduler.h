#pragma once

#include "platform/async/CancelToken.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/notifications/NotificationCenter.h"
#include "tasks/TaskReminderRules.h"

#include <QObject>
#include <QSharedPointer>
#include <QTimeZone>
#include <QUuid>
#include <chrono>
#include <functional>
#include <optional>

class NoteTask;
class StoreContainer;

// The notification centre as the reminders use it.
using ReminderNotificationCenter = NotificationCenter;

// Keeps the pending task reminders in step with the open library: a pass
// after every store save (bursts within 0.3 s give one pass), every 30
// minutes and whenever the app asks (activation, a saved task). Answers the
// reminders' "Mark as done" and "Snooze 10 minutes" actions. Only requests
// whose identifiers begin with "task-reminder." or "task-reminder-snooze." are
// ever removed. Main thread only.
//
// The app shell connects it: start() with the library container and account
// id whenever a library opens (no container when it is released),
// requestReschedule() on activation, the centre's responses to
// handleResponse(), activationRequested to raising the main window, and a
// TaskCompleter that completes a task through the home model.
class TaskReminderScheduler : public QObject {
    Q_OBJECT
public:
    // Marks task `taskId` done in the library of `container` (on the backend
    // and in the store); true on success.
    using TaskCompleter =
        std::function<QCoro::Task<bool>(QSharedPointer<StoreContainer> container, QUuid taskId)>;

    static inline const QString Category = QStringLiteral("TASK_REMINDER");
    static inline const QString DoneAction = QStringLiteral("TASK_REMINDER_DONE");
    static inline const QString SnoozeAction = QStringLiteral("TASK_REMINDER_SNOOZE");
    static inline const QString SnoozePrefix = QStringLiteral("task-reminder-snooze.");
    static inline const QString FailedPrefix = QStringLiteral("task-reminder-failed.");
    static constexpr std::chrono::milliseconds kCoalescing{300};
    static constexpr std::chrono::seconds kRefreshInterval{1800};
    static constexpr std::chrono::seconds kSnoozeInterval{600};

    TaskReminderScheduler(ReminderNotificationCenter &center, Clock &clock, Sleeper &sleeper,
                          TaskCompleter completeTask, QObject *parent = nullptr);
    ~TaskReminderScheduler() override;

    // A library opened (container and its account id) or was released (null).
    void start(QSharedPointer<StoreContainer> container, const QString &accountId = {});
    // A pass 0.3 s from now, replacing one that has not begun.
    void requestReschedule();
    // True for every reminder response (whether or not there was anything to
    // do); false for other notifications, which the caller handles.
    bool handleResponse(const NotificationResponse &response);

    // Reminders are read in this zone (the system's unless set).
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    // How a stored task enters the rules.
    static TaskReminderRules::Item item(const NoteTask &task);
    NotificationRequest makeRequest(const TaskReminderRules::Plan &plan) const;
    // One pass now.
    QCoro::Task<void> reschedule();

Q_SIGNALS:
    // The user clicked a reminder: bring the main window to the front.
    void activationRequested(const QString &activationToken);
    // A pass ended (whether or not it changed anything).
    void passFinished();

private:
    struct QueuedCompletion {
        QString accountId; // empty: unknown, applied to the next library
        QUuid taskId;
    };

    void registerCategories();
    QCoro::Task<void> delayedPass(CancelToken cancel);
    QCoro::Task<void> refreshLoop(CancelToken stop);
    QCoro::Task<void> removeAllReminders();
    QCoro::Task<void> completeTask(QUuid taskId, QString accountId);
    QCoro::Task<void> addIgnoringFailure(NotificationRequest request);
    void snooze(const NotificationContent &content, const QUuid &taskId);
    std::optional<QList<TaskReminderRules::Item>> fetchItems(const QSharedPointer<StoreContainer> &container);
    QTimeZone zone() const;

    ReminderNotificationCenter &m_center;
    Clock &m_clock;
    Sleeper &m_sleeper;
    TaskCompleter m_completeTask;
    QSharedPointer<StoreContainer> m_container;
    QString m_accountId;
    CancelToken m_waitingPass;
    CancelToken m_lifetime;
    bool m_installed = false;
    QList<QueuedCompletion> m_queuedCompletions;
    std::optional<QTimeZone> m_zone;
};
