/*
 * Keeps the pending notification requests in step with the tasks of the open library and answers
 * the buttons on delivered reminders. Store saves, a periodic loop and start ask for a pass, and
 * requests close together merge into one. A pass reads the tasks, plans them, removes requests
 * that no longer match and adds the ones lacking. Coroutines check a guarded pointer after a wait
 * before they use members, since the object may be gone by then. Completions that arrive while no
 * library is open are queued for start.
 */
#include "tasks/TaskReminderScheduler.h"

#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/core/AppError.h"
#include "platform/core/AppNotices.h"
#include "platform/core/Log.h"
#include "platform/store/StoreBus.h"
#include "platform/store/StoreContainer.h"
#include "platform/store/StoreContext.h"
#include "services/L10n.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// These keys are stored inside pending requests, so renaming one affects reminders already
// scheduled: with a new signature key, each planned one would look stale in the next pass.
const QString kTag = QStringLiteral("Reminders");
const QString kTaskIdKey = QStringLiteral("task_id");
const QString kSignatureKey = QStringLiteral("signature");
const QString kNoteIdKey = QStringLiteral("note_id");
const QString kAccountIdKey = QStringLiteral("account_id");

QString defaultReminderText() {
    return L10n::text(QStringLiteral("notifications.taskReminderDefault"));
}

std::optional<qint64> wholeNumber(const QString &text) {
    // The pattern refuses text such as "42 ", whose trailing space toLongLong would accept. A
    // number too large for 64 bits passes the pattern and is caught by the conversion flag
    // instead.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An integer in user info (a stored request reads numbers back as doubles).
std::optional<qint64> integerValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Only a double that survives the round trip counts as an integer: 42.0 gives 42, while
        // 42.5 gives nothing.
        if (number == double(qint64(number))) {
            return qint64(number);
        }
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

TaskReminderScheduler::TaskReminderScheduler(ReminderNotificationCenter &center, Clock &clock,
                                             Sleeper &sleeper, TaskCompleter completeTask, QObject *parent)
    : QObject(parent), m_center(center), m_clock(clock), m_sleeper(sleeper),
      m_completeTask(std::move(completeTask)) {}

TaskReminderScheduler::~TaskReminderScheduler() {
    // Both waits take a token, so cancelling here ends a delayed pass and the refresh loop along
    // with the object.
    m_waitingPass.cancel();
    m_lifetime.cancel();
}

QTimeZone TaskReminderScheduler::zone() const {
    // The system zone is asked for at each call rather than stored, so a later pass can plan with
    // a changed zone.
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

// Can be called again whenever the library changes. A null container means that none is open: the
// account id is cleared and the reminders are removed.
void TaskReminderScheduler::start(QSharedPointer<StoreContainer> container, const QString &accountId) {
    m_container = std::move(container);
    m_accountId = m_container ? accountId : QString();
    registerCategories();
    // Set up once for the object's lifetime; a second connection would ask for a pass twice per
    // save.
    if (!m_installed) {
        m_installed = true;
        connect(StoreBus::instance(), &StoreBus::didSave, this, [this] { requestReschedule(); });
        // A QCoro task starts at once and runs on after its handle is dropped, so the loop is
        // stopped through the token, not the handle.
        auto loop = refreshLoop(m_lifetime);
        Q_UNUSED(loop)
    }
    if (!m_container) {
        auto removal = removeAllReminders();
        Q_UNUSED(removal)
        return;
    }
    // The queue is emptied before the loop, so each entry is tried once and one queued meanwhile
    // cannot disturb the iteration.
    const QList<QueuedCompletion> queued = std::exchange(m_queuedCompletions, {});
    for (const QueuedCompletion &completion : queued) {
        // An entry without an account id runs against whichever library has opened; one with an id
        // must match it.
        if (!completion.accountId.isEmpty() && completion.accountId != m_accountId) {
            Log::tagged(QStringLiteral("⚠️"), kTag,
                        QStringLiteral("Dropped a queued completion of another account's task"));
            continue;
        }
        auto run = completeTask(completion.taskId, completion.accountId);
        Q_UNUSED(run)
    }
    requestReschedule();
}

void TaskReminderScheduler::registerCategories() {
    const NotificationCategory category{
        Category,
        {{DoneAction, L10n::text(QStringLiteral("mac.reminders.markDone"), QStringLiteral("Mark as done"))},
         {SnoozeAction,
          L10n::text(QStringLiteral("mac.reminders.snooze"), QStringLiteral("Snooze 10 minutes"))}}};
    m_center.setCategories({category});
}

void TaskReminderScheduler::requestReschedule() {
    // Each request restarts the delay, so three saves in quick succession lead to one pass. The
    // token has to be replaced, as the cancelled one would end the new wait too. A pass already
    // past its delay is not stopped.
    m_waitingPass.cancel();
    m_waitingPass = CancelToken();
    auto pass = delayedPass(m_waitingPass);
    Q_UNUSED(pass)
}

QCoro::Task<void> TaskReminderScheduler::delayedPass(CancelToken cancel) {
    QPointer<TaskReminderScheduler> self(this);
    try {
        auto wait = m_sleeper.sleep(kCoalescing, cancel);
        co_await std::move(wait);
    } catch (const CancelledError &) {
        co_return;
    }
    // The token is checked again because a newer request may have cancelled it after the sleep
    // ended; that request brings its own pass.
    if (!self || cancel.isCancelled()) {
        co_return;
    }
    auto pass = self->reschedule();
    co_await std::move(pass);
}

QCoro::Task<void> TaskReminderScheduler::refreshLoop(CancelToken stop) {
    QPointer<TaskReminderScheduler> self(this);
    // Plans also change with time alone, without a save: a repeating reminder takes its repeating
    // form after its first moment, and past one-shots make room under the cap.
    for (;;) {
        try {
            auto wait = m_sleeper.sleep(kRefreshInterval, stop);
            co_await std::move(wait);
        } catch (const CancelledError &) {
            co_return;
        }
        if (!self || stop.isCancelled()) {
            co_return;
        }
        self->requestReschedule();
    }
}

TaskReminderRules::Item TaskReminderScheduler::item(const NoteTask &task) {
    TaskReminderRules::Item item;
    item.id = task.id();
    item.title = task.title();
    item.details = task.taskDescription();
    item.reminder = task.reminderTime();
    item.repeatRate = task.repeatRate();
    // An unset flag counts as not completed, and further down as not locked.
    item.completed = task.isCompleted().value_or(false);
    const Note *note = task.note();
    item.trashed = !note || note->deletedAt().has_value();
    item.locked = note && note->isLocked().value_or(false);
    if (note && note->serverNoteId()) {
        // A server id that is not a whole number leaves the note id unset; the reminder is still
        // planned, but clicking it opens no particular note.
        item.noteID = wholeNumber(*note->serverNoteId());
    }
    return item;
}

std::optional<QList<TaskReminderRules::Item>>
TaskReminderScheduler::fetchItems(const QSharedPointer<StoreContainer> &container) {
    try {
        // The items hold copies of the task values, so the caller can keep using them across waits
        // after this context is gone.
        StoreContext context(container);
        QList<TaskReminderRules::Item> items;
        for (const NoteTask *task : context.fetch<NoteTask>()) {
            items.append(item(*task));
        }
        return items;
    } catch (const AppError &error) {
        Log::tagged(QStringLiteral("⚠️"), kTag,
                    QStringLiteral("Tasks couldn’t be read: ") + error.localizedDescription());
        return std::nullopt;
    }
}

NotificationRequest TaskReminderScheduler::makeRequest(const TaskReminderRules::Plan &plan) const {
    // The user info is what later steps work from: handleResponse reads the task, account and note
    // ids, and the next pass compares the signature.
    QVariantMap userInfo{
        {kTaskIdKey, TaskReminderRules::idText(plan.taskID)},
        {kSignatureKey, plan.signature()},
    };
    if (plan.noteID) {
        userInfo.insert(kNoteIdKey, *plan.noteID);
    }
    if (!m_accountId.isEmpty()) {
        userInfo.insert(kAccountIdKey, m_accountId);
    }
    return NotificationRequest{plan.identifier,
                               NotificationContent{plan.title, plan.body, Category, userInfo, true},
                               NotificationTrigger::calendar(plan.components, plan.repeats)};
}

QCoro::Task<void> TaskReminderScheduler::reschedule() {
    QPointer<TaskReminderScheduler> self(this);
    if (!m_container) {
        co_return;
    }
    auto authorizedTask = m_center.isAuthorized();
    const bool authorized = co_await std::move(authorizedTask);
    if (!self) {
        co_return;
    }
    // Read again after the wait, since start may have swapped or cleared the library meanwhile.
    // The local copy keeps it alive through this pass. Without authorization the pending requests
    // stay as they are.
    const QSharedPointer<StoreContainer> container = m_container;
    if (!authorized || !container) {
        Q_EMIT passFinished();
        co_return;
    }
    // A library that cannot be read says nothing about its tasks: change nothing.
    const auto items = fetchItems(container);
    if (!items) {
        Q_EMIT passFinished();
        co_return;
    }
    const QString fallback = defaultReminderText();
    const QList<TaskReminderRules::Plan> plans =
        TaskReminderRules::plans(*items, m_clock.now(), zone(), fallback, fallback);
    QHash<QString, QString> signatures;
    for (const auto &plan : plans) {
        signatures.insert(plan.identifier, plan.signature());
    }
    // Built from all items, not from the plans: a snoozed one-shot is already past and has no
    // plan, yet its snooze must stay until the task is completed, trashed or gone.
    QSet<QString> openTaskIds;
    for (const auto &entry : *items) {
        if (!entry.completed && !entry.trashed) {
            openTaskIds.insert(TaskReminderRules::idText(entry.id));
        }
    }

    auto pendingTask = m_center.pendingRequests();
    const QList<NotificationRequest> pending = co_await std::move(pendingTask);
    if (!self) {
        co_return;
    }
    QStringList stale;
    QSet<QString> current;
    for (const NotificationRequest &request : pending) {
        const QString &identifier = request.identifier;
        if (identifier.startsWith(SnoozePrefix)) {
            if (!openTaskIds.contains(identifier.mid(SnoozePrefix.size()))) {
                stale.append(identifier);
            }
        } else if (identifier.startsWith(TaskReminderRules::IdentifierPrefix)) {
            const QVariant signature = request.content.userInfo.value(kSignatureKey);
            const auto plan = signatures.constFind(identifier);
            // A request is kept only if it is still planned with the same signature. After a title
            // edit the signatures differ, so the old request is removed and a new one added.
            // Identifiers with neither prefix are left alone.
            if (plan != signatures.constEnd() && signature.typeId() == QMetaType::QString &&
                signature.toString() == *plan) {
                current.insert(identifier);
            } else {
                stale.append(identifier);
            }
        }
    }
    // Removal has to come before adding: a changed reminder keeps its identifier, so the reverse
    // order would delete the new request.
    m_center.removePendingRequests(stale);
    for (const auto &plan : plans) {
        if (current.contains(plan.identifier)) {
            continue;
        }
        auto add = addIgnoringFailure(makeRequest(plan));
        co_await std::move(add);
        if (!self) {
            co_return;
        }
    }
    Q_EMIT passFinished();
}

// The request is taken by value so that it lives in the coroutine, as snooze drops the handle
// without waiting. A failed add is logged and does not stop the caller's remaining ones.
QCoro::Task<void> TaskReminderScheduler::addIgnoringFailure(NotificationRequest request) {
    try {
        auto add = m_center.add(std::move(request));
        co_await std::move(add);
    } catch (const AppError &error) {
        Log::tagged(QStringLiteral("⚠️"), kTag,
                    QStringLiteral("A reminder couldn’t be added: ") + error.localizedDescription());
    }
}

QCoro::Task<void> TaskReminderScheduler::removeAllReminders() {
    QPointer<TaskReminderScheduler> self(this);
    // A pass still in its delay was requested for the library that has just closed.
    m_waitingPass.cancel();
    auto pendingTask = m_center.pendingRequests();
    const QList<NotificationRequest> pending = co_await std::move(pendingTask);
    if (!self) {
        co_return;
    }
    QStringList identifiers;
    for (const NotificationRequest &request : pending) {
        if (request.identifier.startsWith(TaskReminderRules::IdentifierPrefix) ||
            request.identifier.startsWith(SnoozePrefix)) {
            identifiers.append(request.identifier);
        }
    }
    m_center.removePendingRequests(identifiers);
}

bool TaskReminderScheduler::handleResponse(const NotificationResponse &response) {
    const NotificationContent &content = response.content;
    if (content.categoryIdentifier != Category) {
        // False means the response belongs to another category. One of this category is reported
        // as handled even when its task id is unusable and nothing is done.
        return false;
    }
    const QVariant idValue = content.userInfo.value(kTaskIdKey);
    const QUuid taskId =
        idValue.typeId() == QMetaType::QString ? QUuid::fromString(idValue.toString()) : QUuid();
    if (taskId.isNull()) {
        return true;
    }
    if (response.actionIdentifier == DoneAction) {
        const QVariant account = content.userInfo.value(kAccountIdKey);
        auto run =
            completeTask(taskId, account.typeId() == QMetaType::QString ? account.toString() : QString());
        Q_UNUSED(run)
    } else if (response.actionIdentifier == SnoozeAction) {
        snooze(content, taskId);
    } else if (response.actionIdentifier == NotificationResponse::DefaultActionIdentifier) {
        Q_EMIT activationRequested(response.activationToken);
        // Activation does not depend on a note id; only the request to open a note does.
        if (const auto noteId = integerValue(content.userInfo.value(kNoteIdKey))) {
            AppNotices::instance().post(AppNotices::OpenNoteRequested, {{QStringLiteral("noteId"), *noteId}});
        }
    }
    return true;
}

// The arguments are values because callers drop the handle and their own variables may be gone
// before the coroutine resumes.
QCoro::Task<void> TaskReminderScheduler::completeTask(QUuid taskId, QString accountId) {
    QPointer<TaskReminderScheduler> self(this);
    if (!m_container) {
        // Kept with its account until that account's library opens again.
        m_queuedCompletions.append({accountId, taskId});
        co_return;
    }
    bool done = false;
    if (m_completeTask) {
        // This copy keeps the library alive while the completion runs, even if start replaces the
        // member.
        QSharedPointer<StoreContainer> container = m_container;
        auto completion = m_completeTask(container, taskId);
        done = co_await std::move(completion);
        if (!self) {
            co_return;
        }
    }
    if (done) {
        AppNotices::instance().post(AppNotices::RemoteContentChanged);
        co_return;
    }
    // A false result and an absent completion function both end here, so the user learns that the
    // button had no effect.
    const NotificationRequest notice{
        FailedPrefix + TaskReminderRules::idText(taskId),
        NotificationContent{
            defaultReminderText(),
            L10n::text(QStringLiteral("mac.reminders.markDoneFailed"),
                       QStringLiteral("Couldn’t mark the task as done. Open Corvane and try again.")),
            QString(),
            {},
            false},
        NotificationTrigger::immediate()};
    auto add = addIgnoringFailure(notice);
    co_await std::move(add);
}

void TaskReminderScheduler::snooze(const NotificationContent &content, const QUuid &taskId) {
    // The content is reused whole, so the snoozed reminder keeps its buttons and ids and can be
    // snoozed again. Its own prefix makes reschedule judge it by whether the task is open, not by
    // signature.
    const NotificationRequest request{SnoozePrefix + TaskReminderRules::idText(taskId), content,
                                      NotificationTrigger::after(kSnoozeInterval)};
    auto add = addIgnoringFailure(request);
    Q_UNUSED(add)
}
