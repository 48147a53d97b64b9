/*
 * Presents one note's tasks as a Qt list and passes the user's changes to the home model. A new
 * note or a change of its task list leads to reload, which replaces the rows and sets a watcher on
 * each task; a changed field then comes back through taskChanged as dataChanged for its row.
 * Editing and adding open a TaskEditorModel whose save callback ends in save. Rows are QPointers,
 * so a destroyed task leaves a null row until the next reload, and code that uses a row has to
 * test it.
 */
#include "note/NoteTasksModel.h"

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/core/AppError.h"
#include "platform/core/ShownText.h"
#include "platform/store/StoreObjectWatcher.h"
#include "services/L10n.h"
#include "tasks/TaskEditorModel.h"
#include "tasks/TaskRepeatTitle.h"

NoteTasksModel::NoteTasksModel(QObject *parent)
    : NoteTasksModel(TasksScreenModel::sharedDependencies(), parent) {}

NoteTasksModel::NoteTasksModel(TasksScreenDependencies deps, QObject *parent)
    : QAbstractListModel(parent), m_deps(std::move(deps)) {}

NoteTasksModel::~NoteTasksModel() = default;

int NoteTasksModel::rowCount(const QModelIndex &parent) const {
    // A flat list: Qt asks for the children of a row with a valid parent, and a row has none.
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant NoteTasksModel::data(const QModelIndex &index, int role) const {
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const NoteTask *task = m_tasks.at(index.row());
    // The task may have been destroyed while its row still stands; the view then gets empty
    // values.
    if (!task) {
        return {};
    }
    const QString rate = task->repeatRate();
    switch (role) {
    case TaskIdRole:
        return task->id().toString(QUuid::WithoutBraces);
    case TitleRole:
        return ShownText::title(task->title());
    case DescriptionRole:
        return task->taskDescription();
    case HasDescriptionRole:
        return !task->taskDescription().isEmpty();
    case CompletedRole:
        return task->isCompleted().value_or(false);
    case HasReminderRole:
        return task->reminderTime().has_value();
    case ReminderTextRole: {
        if (!task->reminderTime()) {
            return QString();
        }
        const TaskCalendar calendar = m_deps.calendar.value_or(TaskCalendar::current());
        // The stored instant is moved to the calendar's zone before it is split into date and
        // time. A reminder for 31 May 23:30 UTC therefore shows as 1 June 01:30 in a zone two
        // hours ahead.
        const QDateTime local = task->reminderTime()->toTimeZone(calendar.zone());
        return calendar.locale().toString(local.date(), QStringLiteral("MMM d, yyyy")) +
               QStringLiteral(", ") + calendar.locale().toString(local.time(), QLocale::ShortFormat);
    }
    case ShowsRepeatRole:
        // An empty rate hides the repeat line too, not just "none".
        return !rate.isEmpty() && rate.toLower() != QStringLiteral("none");
    case RepeatTextRole:
        return taskRepeatTitle(rate).value_or(capitalizedWords(rate));
    default:
        return {};
    }
}

QHash<int, QByteArray> NoteTasksModel::roleNames() const {
    return {{TaskIdRole, "taskId"},
            {TitleRole, "title"},
            {DescriptionRole, "description"},
            {HasDescriptionRole, "hasDescription"},
            {CompletedRole, "completed"},
            {HasReminderRole, "hasReminder"},
            {ReminderTextRole, "reminderText"},
            {ShowsRepeatRole, "showsRepeat"},
            {RepeatTextRole, "repeatText"}};
}

void NoteTasksModel::setNote(Note *note) {
    if (m_note == note) {
        return;
    }
    m_watch.reset();
    m_note = note;
    if (m_note) {
        m_watch = std::make_unique<StoreObjectWatcher>(m_note.data());
        m_watch->on(&Note::tasksChanged, [this] { reload(); });
    }
    // An open editor must not outlive the change of note: save reads m_note when the user saves,
    // so a new task begun for the former note would be created in this one.
    closeEditor();
    reload();
    Q_EMIT noteChanged();
}

void NoteTasksModel::setTools(NoteToolsViewModel *tools) {
    if (m_tools == tools) {
        return;
    }
    m_tools = tools;
    setNote(tools ? tools->note() : nullptr);
}

void NoteTasksModel::setHome(HomeViewModel *home) {
    if (m_home == home) {
        return;
    }
    if (m_home) {
        disconnect(m_home, nullptr, this, nullptr);
    }
    m_home = home;
    if (m_home) {
        // canToggle is computed from both flags of the home model, so a change of either must
        // announce it.
        connect(m_home, &HomeViewModel::isRefreshingChanged, this, &NoteTasksModel::canToggleChanged);
        connect(m_home, &HomeViewModel::isMutatingChanged, this, &NoteTasksModel::canToggleChanged);
        // A change of a task is stored, then the lists are read again.
        connect(m_home, &HomeViewModel::tasksChanged, this, &NoteTasksModel::reload);
    }
    // The rows come from the note, so a new home needs no reload; it only decides whether they can
    // be ticked.
    Q_EMIT homeChanged();
    Q_EMIT canToggleChanged();
}

bool NoteTasksModel::canToggle() const {
    return m_home && !m_home->isRefreshing() && !m_home->isMutating();
}

void NoteTasksModel::reload() {
    QList<QPointer<NoteTask>> tasks;
    if (m_note) {
        // A note whose task list is not set counts as one without tasks.
        for (NoteTask *task : m_note->tasks().value_or(QList<NoteTask *>())) {
            tasks.append(task);
        }
    }
    // The same tasks in the same order need no reset, which would make the view rebuild its rows.
    // A destroyed task has turned null in m_tasks, so the lists then differ and the row goes.
    if (tasks == m_tasks) {
        return;
    }
    const bool wasEmpty = m_tasks.isEmpty();
    // Watchers and connections of the old rows go before the rows do. Without the disconnect, a
    // task that stays in the list would gain one more destroyed connection at each reload.
    m_taskWatches.clear();
    for (const QPointer<NoteTask> &task : m_tasks) {
        if (task) {
            disconnect(task, nullptr, this, nullptr);
        }
    }
    beginResetModel();
    m_tasks = tasks;
    endResetModel();
    for (const QPointer<NoteTask> &task : m_tasks) {
        watch(task);
    }
    // Only isEmpty hangs on this signal, so it is sent when the list becomes empty or stops being
    // so: going from 3 tasks to 2 is silent, from 1 to 0 is not.
    if (wasEmpty != m_tasks.isEmpty()) {
        Q_EMIT countChanged();
    }
}

void NoteTasksModel::watch(NoteTask *task) {
    if (!task) {
        return;
    }
    // A task in the store goes only with its context; one outside any is
    // taken off the list when it goes.
    if (!task->context()) {
        // Queued because destroyed is emitted from inside QObject's destructor; reload then reads
        // the note's list after the task is fully gone.
        connect(task, &QObject::destroyed, this, &NoteTasksModel::reload, Qt::QueuedConnection);
    }
    auto watcher = std::make_unique<StoreObjectWatcher>(task);
    // The raw pointer serves only as an identity to compare with the rows; taskChanged doesn't
    // read through it.
    const auto changed = [this, task] {
        taskChanged(task);
    };
    watcher->on(&NoteTask::titleChanged, changed);
    watcher->on(&NoteTask::taskDescriptionChanged, changed);
    watcher->on(&NoteTask::reminderTimeChanged, changed);
    watcher->on(&NoteTask::repeatRateChanged, changed);
    watcher->on(&NoteTask::isCompletedChanged, changed);
    m_taskWatches.push_back(std::move(watcher));
}

void NoteTasksModel::taskChanged(const NoteTask *task) {
    for (qsizetype row = 0; row < m_tasks.size(); ++row) {
        if (m_tasks[row] == task) {
            // No roles are named, so the view reads them all again; one new reminder time, for
            // example, touches both HasReminderRole and ReminderTextRole.
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
            return;
        }
    }
}

QVariantMap NoteTasksModel::texts() const {
    return {
        {QStringLiteral("title"), L10n::text(QStringLiteral("noteDetails.tabs.tasks")).toUpper()},
        {QStringLiteral("create"), L10n::text(QStringLiteral("tasks.createTitle"))},
        {QStringLiteral("emptyTitle"), L10n::text(QStringLiteral("tasks.emptyTitle"))},
        {QStringLiteral("emptySubtitle"), L10n::text(QStringLiteral("tasks.emptySubtitle"))},
        {QStringLiteral("edit"), L10n::text(QStringLiteral("common.edit"))},
        {QStringLiteral("delete"), L10n::text(QStringLiteral("common.delete"))},
    };
}

void NoteTasksModel::toggle(int row) {
    // The row number comes from the view and may be out of date, hence the range and null tests.
    // canToggle is asked again at the moment of the click.
    if (row < 0 || row >= m_tasks.size() || !m_tasks[row] || !m_home || !canToggle()) {
        return;
    }
    m_home->toggleTaskCompletion(m_tasks[row]);
}

void NoteTasksModel::remove(int row) {
    if (row < 0 || row >= m_tasks.size() || !m_tasks[row] || !m_home) {
        return;
    }
    m_home->deleteTask(m_tasks[row]);
}

void NoteTasksModel::edit(int row) {
    if (row < 0 || row >= m_tasks.size() || !m_tasks[row]) {
        return;
    }
    openEditor(m_tasks[row]);
}

void NoteTasksModel::add() {
    openEditor(nullptr);
    if (m_deps.screen) {
        m_deps.screen(QStringLiteral("CreateTask"));
    }
}

void NoteTasksModel::openEditor(NoteTask *task) {
    // The view still shows the old editor until editorChanged below, so it is deleted later and
    // not at once.
    if (m_editor) {
        m_editor->deleteLater();
    }
    TaskEditorModel::Dependencies deps;
    deps.permissions = m_deps.permissions;
    deps.reschedule = m_deps.reschedule;
    // The same calendar as in ReminderTextRole, so the editor and the list agree on the zone.
    deps.zone = m_deps.calendar.value_or(TaskCalendar::current()).zone();
    QPointer<NoteTasksModel> self(this);
    QPointer<NoteTask> target(task);
    // Kept apart from the pointer, since a null target has two meanings by the time of saving: a
    // new task, or an edited one that has since been destroyed. Without the flag the second case
    // would create a task.
    const bool editing = task != nullptr;
    deps.save = [self, target, editing](QString title, QString description, std::optional<QDateTime> reminder,
                                        QString repeatRate) -> QCoro::Task<bool> {
        if (!self) {
            co_return false;
        }
        QCoro::Task<bool> saving = self->save(target, editing, std::move(title), std::move(description),
                                              std::move(reminder), std::move(repeatRate));
        // A lambda's captures live in the closure and not in the coroutine's frame, so after this
        // await only the local result is read.
        const bool saved = co_await std::move(saving);
        co_return saved;
    };
    const QDateTime now = m_deps.now ? m_deps.now() : QDateTime::currentDateTimeUtc();
    m_editor = new TaskEditorModel(task, now, std::move(deps), this);
    connect(m_editor, &TaskEditorModel::closeRequested, this, &NoteTasksModel::closeEditor);
    Q_EMIT editorChanged();
}

void NoteTasksModel::closeEditor() {
    if (m_editor) {
        // The sheet goes first (the view drops it on the signal), then its model.
        TaskEditorModel *closed = m_editor;
        // Cleared before the signal, so a view that reads the editor in response gets null.
        // Deleting later also matters because closeRequested comes from the editor itself, which
        // must survive its own signal.
        m_editor = nullptr;
        Q_EMIT editorChanged();
        closed->deleteLater();
    }
}

QCoro::Task<bool> NoteTasksModel::save(QPointer<NoteTask> task, bool editing, QString title,
                                       QString description, std::optional<QDateTime> reminder,
                                       QString repeatRate) {
    QPointer<HomeViewModel> home = m_home;
    QPointer<Note> note = m_note;
    // The note is required even for an edit; the editor gets false when it or the home model is
    // gone.
    if (!home || !note) {
        co_return false;
    }
    HomeViewModel *model = home;
    QCoro::Task<bool> mutation = model->performMutation([model, note, task, editing, title, description,
                                                         reminder, repeatRate]() -> QCoro::Task<void> {
        // The pointers are tested here, when the change runs, and not only when save was called. A
        // vanished task or note is reported by throwing, as the mutation itself returns no value.
        if (editing) {
            if (!task) {
                throw AppError(QStringLiteral("The task is gone."));
            }
            QCoro::Task<void> editingTask = model->editTask(task, title, description, reminder, repeatRate);
            co_await std::move(editingTask);
        } else {
            if (!note) {
                throw AppError(QStringLiteral("The note is gone."));
            }
            QCoro::Task<void> creating = model->createTask(note, title, description, reminder, repeatRate);
            co_await std::move(creating);
        }
    });
    const bool saved = co_await std::move(mutation);
    co_return saved;
}
