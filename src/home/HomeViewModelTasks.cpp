// The task actions of HomeViewModel: completion, creation, edits and deletion.

#include "home/HomeViewModel.h"

#include "home/HomeDataError.h"
#include "home/RecordIDs.h"
#include "home/UsableServerID.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "library/TaskRepositoryProtocol.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"
#include "platform/json/Rfc3339.h"
#include "sync/NoteSyncStore.h"

namespace {

// The backend ids a change of an existing task needs.
struct TaskIDs {
    qint64 task = 0;
    qint64 note = 0;
};

// Throws unsynced when the task, its note or either usable id is missing. As updateRequest calls
// it first, an unsynced task fails before anything is sent.
TaskIDs syncedIDs(const NoteTask *task) {
    const auto taskID = task ? UsableServerID::parse(task->serverTaskId()) : std::nullopt;
    const Note *note = task ? task->note() : nullptr;
    const auto noteID = note ? UsableServerID::parse(note->serverNoteId()) : std::nullopt;
    if (!taskID || !noteID) {
        throw HomeDataError(HomeDataError::Kind::unsynced);
    }
    return {*taskID, *noteID};
}

// An absent and an invalid date both give no value, so the request then carries no reminder.
std::optional<QString> wireDate(const std::optional<QDateTime> &date) {
    if (!date || !date->isValid()) {
        return std::nullopt;
    }
    return Rfc3339::format(*date);
}

// The update of a synced task: the repeat rate in lower case, the reminder
// in whole seconds, and the completion state as "completed" or "pending".
UpdateTaskRequest updateRequest(const NoteTask *task, const QString &title, const QString &description,
                                const std::optional<QDateTime> &reminder, const QString &repeatRate,
                                bool completed) {
    const TaskIDs ids = syncedIDs(task);
    UpdateTaskRequest request;
    request.id = ids.task;
    request.title = title;
    request.noteId = ids.note;
    request.description = description;
    request.reminderDateTime = wireDate(reminder);
    request.repeatRate = repeatRate.toLower();
    request.status = completed ? QStringLiteral("completed") : QStringLiteral("pending");
    return request;
}

} // namespace

QCoro::Task<void> HomeViewModel::toggleTaskCompletion(NoteTask *target) {
    QPointer<NoteTask> task(target);
    if (!task) {
        co_return;
    }
    // A task whose note isn't open is left alone. A task without a note passes this test, but
    // syncedIDs refuses it later.
    if (const Note *note = task->note(); note && !isOpen(note)) {
        co_return;
    }
    // An unset completion state counts as not completed, so the first toggle completes the task.
    auto setting = setTaskCompleted(task, !task->isCompleted().value_or(false));
    co_await std::move(setting);
}

// Returns true when the task is already completed, without sending a request. A failed lookup and
// an unknown id both give false.
QCoro::Task<bool> HomeViewModel::completeTask(QUuid id) {
    NoteTask *found = nullptr;
    try {
        found = m_library.taskWithID(id);
    } catch (...) {
        co_return false;
    }
    if (!found) {
        co_return false;
    }
    if (found->isCompleted().value_or(false)) {
        co_return true;
    }
    auto setting = setTaskCompleted(found, true);
    const bool done = co_await std::move(setting);
    co_return done;
}

QCoro::Task<bool> HomeViewModel::setTaskCompleted(NoteTask *target, bool completed) {
    QPointer<NoteTask> task(target);
    // The lambda only starts the member coroutine, which keeps its own copies of both arguments.
    // The guarded pointer turns null if the task is deleted before or during the request.
    auto guarded = performMutation([this, task, completed]() { return sendTaskCompletion(task, completed); });
    const bool done = co_await std::move(guarded);
    co_return done;
}

QCoro::Task<void> HomeViewModel::sendTaskCompletion(QPointer<NoteTask> task, bool completed) {
    if (!task) {
        throw CancelledError();
    }
    // The update carries the whole task, so the stored title, description, reminder and repeat
    // rate are sent again and only the status differs.
    const UpdateTaskRequest request = updateRequest(task, task->title(), task->taskDescription(),
                                                    task->reminderTime(), task->repeatRate(), completed);

    LifetimeGuard alive(this);
    auto sending = m_taskRepository->updateTask(request);
    co_await std::move(sending);
    alive.check();
    if (!task) {
        throw CancelledError();
    }
    // The stored state changes only after the backend has accepted the update; a failed request
    // leaves the task as it was.
    task->setIsCompleted(completed);
    m_library.save();
    m_track(AnalyticsEvent::taskCompleted(completed));
}

// Sends the request first and stores the task from the answer, so a refused request leaves no
// local task. Failures are thrown to the caller, since this method doesn't go through
// performMutation itself.
QCoro::Task<void> HomeViewModel::createTask(Note *target, QString title, QString description,
                                            std::optional<QDateTime> reminder, QString repeatRate) {
    QPointer<Note> note(target);
    if (!note) {
        throw HomeDataError(HomeDataError::Kind::unsynced);
    }
    // The library's object for this id takes the place of the one passed in, as its server id may
    // have arrived since; if none is found, the passed one is used.
    if (Note *stored = m_library.noteWithID(note->id())) {
        note = stored;
    }
    const auto noteID = UsableServerID::parse(note->serverNoteId());
    if (!noteID) {
        throw HomeDataError(HomeDataError::Kind::unsynced);
    }
    CreateTaskRequest request;
    request.title = title;
    request.noteId = *noteID;
    request.description = description;
    request.reminderDateTime = wireDate(reminder);
    request.repeatRate = repeatRate.toLower();

    LifetimeGuard alive(this);
    auto sending = m_taskRepository->createTask(request);
    const CreateTaskDTO answer = co_await std::move(sending);
    alive.check();
    if (!note) {
        throw CancelledError();
    }

    // A reconciliation in another store context may have stored the backend's
    // copy of this task while the request ran. That copy is the created task;
    // a second one would show twice and remind twice.
    const QString serverID = QString::number(answer.id);
    // An answered id of 42 is looked up as "42". A stored task under another note, or under none,
    // isn't reused, and a new one is made below.
    if (NoteTask *stored = m_library.taskWithServerID(serverID);
        stored && stored->note() && stored->note()->id() == note->id()) {
        note->appendTask(stored);
        m_library.save();
        m_track(AnalyticsEvent::taskCreated(true));
        co_return;
    }

    auto *task = new NoteTask;
    task->setId(QUuid::createUuid());
    task->setTimestamp(m_clock->now());
    task->setServerTaskId(serverID);
    // What the backend answered goes before what was entered, here and for the description,
    // reminder and repeat rate.
    task->setTitle(answer.title.value_or(title));
    task->setTaskDescription(answer.description.value_or(description));
    // The backend's reminder wins when it reads, with or without a fraction of
    // a second; otherwise the one entered here is kept.
    std::optional<QDateTime> answered;
    if (answer.reminderDateTime) {
        answered = Rfc3339::parse(*answer.reminderDateTime);
    }
    task->setReminderTime(answered ? answered : reminder);
    // The request sent the rate in lower case, so an answered one is passed through capitalized
    // before it is stored; the entered one is kept as it is.
    task->setRepeatRate(answer.repeatRate ? NoteSyncStore::capitalized(*answer.repeatRate) : repeatRate);
    // An answer without a status gives an open task.
    task->setIsCompleted(answer.status.value_or(QString()).toLower() == QStringLiteral("completed"));
    m_library.insertTask(task);
    note->appendTask(task);
    m_library.save();
    m_track(AnalyticsEvent::taskCreated(true));
}

QCoro::Task<void> HomeViewModel::editTask(NoteTask *target, QString title, QString description,
                                          std::optional<QDateTime> reminder, QString repeatRate) {
    QPointer<NoteTask> task(target);
    if (!task) {
        throw CancelledError();
    }
    // The current completion state goes along, so an edit doesn't reopen a completed task.
    const UpdateTaskRequest request =
        updateRequest(task, title, description, reminder, repeatRate, task->isCompleted().value_or(false));

    LifetimeGuard alive(this);
    auto sending = m_taskRepository->updateTask(request);
    co_await std::move(sending);
    alive.check();
    if (!task) {
        throw CancelledError();
    }
    // The entered values are stored, not values from an answer, and only once the request has
    // succeeded.
    task->setTitle(title);
    task->setTaskDescription(description);
    task->setReminderTime(reminder);
    task->setRepeatRate(repeatRate);
    m_library.save();
}

QCoro::Task<bool> HomeViewModel::deleteTask(NoteTask *target) {
    QPointer<NoteTask> task(target);
    auto guarded = performMutation([this, task]() { return performTaskDeletion(task); });
    const bool done = co_await std::move(guarded);
    co_return done;
}

// Needs only the task's own server id, so a task without a synced note can still be deleted. A
// null task is reported as unsynced here, not as cancelled.
QCoro::Task<void> HomeViewModel::performTaskDeletion(QPointer<NoteTask> task) {
    const auto taskID = task ? UsableServerID::parse(task->serverTaskId()) : std::nullopt;
    if (!taskID) {
        throw HomeDataError(HomeDataError::Kind::unsynced);
    }
    DeleteTaskRequest request;
    request.id = *taskID;
    LifetimeGuard alive(this);
    // A refusal of the backend fails here, so the task stays.
    auto sending = m_taskRepository->deleteTask(request);
    co_await std::move(sending);
    alive.check();
    // The task may have been removed while the request ran; there is then nothing left to delete
    // here.
    if (!task) {
        throw CancelledError();
    }
    // The task leaves its note's list before it is deleted, so the list doesn't keep an entry for
    // a deleted task.
    if (Note *note = task->note(); note && note->tasks()) {
        note->setTasks(RecordIDs::without(*note->tasks(), task->id()));
    }
    m_library.deleteTask(task);
    m_library.save();
}

void HomeViewModel::requestToggleTask(QObject *task) {
    toggleTaskCompletion(qobject_cast<NoteTask *>(task));
}

// An object of another type becomes null in the cast, and performTaskDeletion refuses that as
// unsynced.
void HomeViewModel::requestDeleteTask(QObject *task) {
    deleteTask(qobject_cast<NoteTask *>(task));
}
