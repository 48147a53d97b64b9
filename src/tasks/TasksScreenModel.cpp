/*
 * Joins the home model's tasks, the filters held in m_rules and the reference time m_now into the
 * rows and texts of the tasks screen. Home and task signals, the timer and the filter setters lead
 * to rebuild(), which takes a fresh snapshot, lays the rows and emits changed(). The editor, the
 * create sheet and the delete question are held as pointers and announced by sheetsChanged().
 * Edits, completions and deletions are handed to the home model, and the list follows through its
 * signals.
 */
#include "tasks/TasksScreenModel.h"

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/core/AppError.h"
#include "services/L10n.h"

namespace {

// Used both to read typed dates and to show the applied ones, so a shown date can always be read
// back.
const QString rangeFormat = QStringLiteral("yyyy-MM-dd");

// Made on first use, so it does not depend on the order in which static objects of different files
// are set up.
TasksScreenDependencies &defaultDependencies() {
    static TasksScreenDependencies deps;
    return deps;
}

} // namespace

// Reaches only models built afterwards through the constructor without a home: each model keeps
// its own copy.
void TasksScreenModel::setDefaultDependencies(TasksScreenDependencies deps) {
    defaultDependencies() = std::move(deps);
}

const TasksScreenDependencies &TasksScreenModel::sharedDependencies() {
    return defaultDependencies();
}

TasksScreenModel::TasksScreenModel(QObject *parent)
    : TasksScreenModel(nullptr, defaultDependencies(), parent) {}

// m_rules reads m_deps, so m_deps must stay declared before it. The clock may still be unset at
// that point, which is why it is tested there as well as in the body.
TasksScreenModel::TasksScreenModel(HomeViewModel *home, TasksScreenDependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)),
      m_rules(m_deps.now ? m_deps.now() : QDateTime::currentDateTimeUtc(),
              m_deps.calendar.value_or(TaskCalendar::current())),
      m_rows(new TaskRowsModel(this)) {
    // From here on m_deps.now can be called without a test; tick() and showCreate() rely on that.
    if (!m_deps.now) {
        m_deps.now = [] {
            return QDateTime::currentDateTimeUtc();
        };
    }
    // Must be set before setHome(), whose rebuild() reads it.
    m_now = m_deps.now();
    m_tick.setInterval(m_deps.tickIntervalMs);
    connect(&m_tick, &QTimer::timeout, this, &TasksScreenModel::tick);
    m_tick.start();
    setHome(home);
}

TasksScreenModel::~TasksScreenModel() = default;

void TasksScreenModel::setHome(HomeViewModel *home) {
    if (m_home == home) {
        return;
    }
    // The old home's signals are cut and the new one's connected before the rows are rebuilt. With
    // a null home the watches are just dropped and the list becomes empty.
    m_home = home;
    watchHome();
    rebuild();
    Q_EMIT homeChanged();
}

// Cuts every connection and makes them again for the task objects now in the list. Without the
// cut, a task that stays through several list changes would gather connections and cause one
// rebuild for each of them.
void TasksScreenModel::watchHome() {
    for (const auto &watch : std::as_const(m_watches)) {
        disconnect(watch);
    }
    m_watches.clear();
    if (!m_home) {
        return;
    }
    // A new list can hold other task objects, so the watches are renewed before the rebuild. This
    // runs inside a connection that watchHome() itself cuts; Qt holds the slot object until the
    // call returns.
    m_watches.append(connect(m_home, &HomeViewModel::tasksChanged, this, [this] {
        watchHome();
        rebuild();
    }));
    // The refreshing, mutating and session signals do not alter the rows. They lead to rebuild()
    // because it ends in changed(), and busy(), mutating() and addTaskEnabled() have new answers
    // at that moment.
    for (auto signal : {&HomeViewModel::searchTextChanged, &HomeViewModel::isRefreshingChanged,
                        &HomeViewModel::isMutatingChanged, &HomeViewModel::sessionExpiredChanged}) {
        m_watches.append(connect(m_home, signal, this, &TasksScreenModel::rebuild));
    }
    // A saved edit changes the task objects in place, without a new list.
    for (NoteTask *task : m_home->tasks()) {
        if (!task) {
            continue;
        }
        for (auto signal :
             {&NoteTask::titleChanged, &NoteTask::taskDescriptionChanged, &NoteTask::reminderTimeChanged,
              &NoteTask::isCompletedChanged, &NoteTask::repeatRateChanged}) {
            m_watches.append(connect(task, signal, this, &TasksScreenModel::rebuild));
        }
    }
}

// Copies the tasks into plain values, leaving out null entries. Rules and rows work on this copy,
// not on the live objects.
QList<TasksView::Task> TasksScreenModel::allTasks() const {
    QList<TasksView::Task> tasks;
    if (!m_home) {
        return tasks;
    }
    for (const NoteTask *task : m_home->tasks()) {
        if (task) {
            tasks.append(TasksView::Task::from(*task));
        }
    }
    return tasks;
}

// m_tasks keeps all tasks, since the subtitle and the day cells are worked out from it; only the
// groups are filtered. Two groups with 2 and 3 tasks give 7 rows and a count of 5.
void TasksScreenModel::rebuild() {
    m_tasks = allTasks();
    const QString search = m_home ? m_home->searchText() : QString();
    const QList<TasksView::Group> groups = m_rules.groups(m_tasks, search, m_now);
    QList<TaskRowsModel::Item> items;
    int count = 0;
    bool selectionListed = false;
    for (const TasksView::Group &group : groups) {
        TaskRowsModel::Item header;
        // The prefix keeps header keys apart from task ids, which setItems() needs to match rows
        // without mixing them up.
        header.key = QStringLiteral("group:") + group.key;
        header.isHeader = true;
        header.headerTitle = group.title;
        header.headerCount = int(group.tasks.size());
        header.headerOverdue = group.overdue;
        items.append(header);
        for (const TasksView::Task &task : group.tasks) {
            TaskRowsModel::Item row;
            row.key = task.id.toString(QUuid::WithoutBraces);
            row.taskID = task.id;
            row.selected = task.id == m_selected;
            row.content = TaskRowContent::of(task, m_now, m_rules);
            selectionListed = selectionListed || row.selected;
            items.append(row);
            ++count;
        }
    }
    // A row that leaves the list takes its open panel with it.
    if (!m_selected.isNull() && !selectionListed) {
        // No row was built as selected in this case, so the items need no second pass.
        m_selected = QUuid();
    }
    m_filteredCount = count;
    // Judged from all tasks, so the filters have no influence on it, while the count above covers
    // only the listed ones.
    m_empty = TasksView::emptyState(m_tasks);
    m_rows->setItems(std::move(items));
    // Comes last, so whoever reads the getters now finds rows, count and selection from the same
    // pass.
    Q_EMIT changed();
}

// Moves the reference time on, so a reminder can become overdue without any change to the task.
// Rebuilds between two ticks use the time of the last one, and rows whose content stays the same
// are not reported.
void TasksScreenModel::tick() {
    m_now = m_deps.now();
    rebuild();
}

// Gives null for an unknown id and for text that is no id, such as the empty one of a header row.
// The task still belongs to the home model, so the methods here look it up by id for each action.
NoteTask *TasksScreenModel::taskWithID(const QString &taskID) const {
    const QUuid id = QUuid::fromString(taskID);
    if (!m_home || id.isNull()) {
        return nullptr;
    }
    for (NoteTask *task : m_home->tasks()) {
        if (task && task->id() == id) {
            return task;
        }
    }
    return nullptr;
}

QString TasksScreenModel::headerSubtitle() const {
    return TasksView::headerSubtitle(m_tasks);
}

bool TasksScreenModel::busy() const {
    return m_home && (m_home->isRefreshing() || m_home->isMutating());
}

bool TasksScreenModel::mutating() const {
    return m_home && m_home->isMutating();
}

bool TasksScreenModel::addTaskEnabled() const {
    return m_home && !busy() && !m_home->sessionExpired();
}

// The position of a chip is the index setDateFilter() expects; both follow allCases().
QVariantList TasksScreenModel::dateFilters() const {
    QVariantList chips;
    for (TaskDateFilter::Value filter : TaskDateFilter::allCases()) {
        chips.append(QVariantMap{{QStringLiteral("title"), TaskDateFilter::title(filter)},
                                 {QStringLiteral("selected"), filter == m_rules.dateFilter}});
    }
    return chips;
}

// Text that was refused is shown as typed until it is corrected. After "2025-13-01" this returns
// just that, while the list still uses the last valid start.
QString TasksScreenModel::rangeStartText() const {
    return m_typedRangeStart.value_or(m_rules.calendar().dateOf(m_rules.rangeStart).toString(rangeFormat));
}

QString TasksScreenModel::rangeEndText() const {
    return m_typedRangeEnd.value_or(m_rules.calendar().dateOf(m_rules.rangeEnd).toString(rangeFormat));
}

QString TasksScreenModel::rangeNotice() const {
    // Typed text is held only while it is refused, so either one being present means the shown
    // fields and the applied range differ.
    if (!m_typedRangeStart && !m_typedRangeEnd) {
        return QString();
    }
    return L10n::text("mac.tasks.range.incomplete",
                      "Finish both dates (YYYY-MM-DD), the end not before the start. Until then the list "
                      "keeps the previous range.");
}

// The cells follow weekDays(), and selectDay() takes a position in that same order.
QVariantList TasksScreenModel::days() const {
    QVariantList cells;
    for (const QDateTime &day : m_rules.weekDays()) {
        const TasksView::DayCell cell = m_rules.dayCell(day, m_tasks, m_now);
        cells.append(QVariantMap{{QStringLiteral("weekday"), cell.weekdayName},
                                 {QStringLiteral("number"), cell.dayNumber},
                                 {QStringLiteral("count"), cell.countText},
                                 {QStringLiteral("selected"), cell.selected},
                                 {QStringLiteral("today"), cell.today},
                                 {QStringLiteral("accessibleName"), cell.accessibilityLabel}});
    }
    return cells;
}

QStringList TasksScreenModel::statusTitles() const {
    QStringList titles;
    for (TaskStatusFilter::Value status : TaskStatusFilter::allCases()) {
        titles.append(TaskStatusFilter::title(status));
    }
    return titles;
}

// The position in allCases(): Open is 0, All is 1 and Completed is 2. setStatusIndex() is the way
// back.
int TasksScreenModel::statusIndex() const {
    return int(TaskStatusFilter::allCases().indexOf(m_rules.status));
}

void TasksScreenModel::setStatusIndex(int index) {
    const auto cases = TaskStatusFilter::allCases();
    // An index outside the list, such as -1 for no choice, is ignored, and so is the status
    // already set, which spares a rebuild.
    if (index < 0 || index >= cases.size() || cases.at(index) == m_rules.status) {
        return;
    }
    m_rules.status = cases.at(index);
    rebuild();
}

void TasksScreenModel::setNewestFirst(bool newestFirst) {
    if (m_rules.newestFirst != newestFirst) {
        m_rules.newestFirst = newestFirst;
        rebuild();
    }
}

QString TasksScreenModel::sortTitle() const {
    return m_rules.newestFirst ? L10n::text("mac.tasks.sort.newestFirst", "Newest first")
                               : L10n::text("mac.tasks.sort.reminderDate", "Reminder date");
}

QString TasksScreenModel::selectedID() const {
    return m_selected.isNull() ? QString() : m_selected.toString(QUuid::WithoutBraces);
}

QVariantMap TasksScreenModel::texts() const {
    return {
        {QStringLiteral("title"), L10n::text(QStringLiteral("noteDetails.tabs.tasks"))},
        {QStringLiteral("addTask"), L10n::text("mac.tasks.addTask", "Add Task")},
        {QStringLiteral("from"), L10n::text("mac.tasks.range.from", "From")},
        {QStringLiteral("to"), L10n::text("mac.tasks.range.to", "To")},
        {QStringLiteral("today"), L10n::text(QStringLiteral("date.today"))},
        {QStringLiteral("previousWeek"), L10n::text("mac.tasks.previousWeek", "Previous week")},
        {QStringLiteral("nextWeek"), L10n::text("mac.tasks.nextWeek", "Next week")},
        {QStringLiteral("datesUseReminders"),
         L10n::text("mac.tasks.datesUseReminders", "Dates use task reminders")},
        {QStringLiteral("status"), L10n::text("mac.tasks.status", "Status")},
        {QStringLiteral("reminderDate"), L10n::text("mac.tasks.sort.reminderDate", "Reminder date")},
        {QStringLiteral("newestFirst"), L10n::text("mac.tasks.sort.newestFirst", "Newest first")},
        {QStringLiteral("clearFilters"), L10n::text("mac.tasks.clearFilters", "Clear Filters")},
        {QStringLiteral("edit"), L10n::text(QStringLiteral("tasks.editTitle"))},
        {QStringLiteral("openSourceNote"), L10n::text("mac.tasks.openSourceNote", "Open Source Note")},
        {QStringLiteral("deleteTaskEllipsis"), L10n::text("mac.tasks.deleteTaskEllipsis", "Delete Task…")},
        {QStringLiteral("detailHeader"), L10n::text("mac.tasks.detail.header", "TASK DETAILS")},
        {QStringLiteral("closeDetails"), L10n::text("mac.tasks.detail.close", "Close task details")},
        {QStringLiteral("reminder"), L10n::text(QStringLiteral("tasks.fieldReminder"))},
        {QStringLiteral("repeat"), L10n::text(QStringLiteral("tasks.fieldRepeat"))},
        {QStringLiteral("sourceNote"), L10n::text("mac.tasks.detail.sourceNote", "SOURCE NOTE")},
        {QStringLiteral("deleteTask"), L10n::text("mac.tasks.detail.delete", "Delete task")},
        {QStringLiteral("deleteTitle"), L10n::text("mac.tasks.delete.title", "Delete this task?")},
        {QStringLiteral("deleteMessage"),
         L10n::text("mac.tasks.delete.message", "This removes the task from its source note too.")},
        {QStringLiteral("deleteConfirm"), L10n::text(QStringLiteral("tasks.deleteTask"))},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
    };
}

void TasksScreenModel::setDateFilter(int index) {
    const auto cases = TaskDateFilter::allCases();
    if (index < 0 || index >= cases.size() || cases.at(index) == m_rules.dateFilter) {
        return;
    }
    m_rules.dateFilter = cases.at(index);
    rebuild();
}

// Returns true when the date was applied. Refused text is kept for display and leaves m_rules as
// it was, so changed() is enough and no rebuild is needed.
bool TasksScreenModel::setRangeStartText(const QString &text) {
    const QDate date = QDate::fromString(text.trimmed(), rangeFormat);
    if (!date.isValid()) {
        if (m_typedRangeStart != text) {
            m_typedRangeStart = text;
            Q_EMIT changed();
        }
        return false;
    }
    m_typedRangeStart.reset();
    m_rules.setRangeStart(m_rules.calendar().startOfDay(date));
    // An end refused for being before the old start may fit the new one.
    if (m_typedRangeEnd && setRangeEndText(*m_typedRangeEnd)) {
        return true;
    }
    rebuild();
    return true;
}

bool TasksScreenModel::setRangeEndText(const QString &text) {
    const QDate date = QDate::fromString(text.trimmed(), rangeFormat);
    // The end is never before the start.
    if (!date.isValid() || date < m_rules.calendar().dateOf(m_rules.rangeStart)) {
        // Also keeps a retry from setRangeStartText() silent: the text is then the held one
        // itself, so nothing is emitted. An end equal to the start does not get here and gives a
        // range of one day.
        if (m_typedRangeEnd != text) {
            m_typedRangeEnd = text;
            Q_EMIT changed();
        }
        return false;
    }
    // When called from setRangeStartText(), text refers to the string inside this optional, so it
    // must not be read after the reset.
    m_typedRangeEnd.reset();
    m_rules.rangeEnd = m_rules.calendar().startOfDay(date);
    rebuild();
    return true;
}

void TasksScreenModel::selectDay(int index) {
    const QList<QDateTime> week = m_rules.weekDays();
    if (index < 0 || index >= week.size()) {
        return;
    }
    m_rules.selectDay(week.at(index));
    rebuild();
}

void TasksScreenModel::showToday() {
    m_rules.showToday(m_now);
    rebuild();
}

void TasksScreenModel::previousWeek() {
    m_rules.moveWeek(-7);
    rebuild();
}

void TasksScreenModel::nextWeek() {
    m_rules.moveWeek(7);
    rebuild();
}

void TasksScreenModel::clearFilters() {
    // Refused dates are dropped too, which also takes the range notice away.
    m_typedRangeStart.reset();
    m_typedRangeEnd.reset();
    // The search text belongs to the home model, so it is passed to the rules in a local variable
    // and then written back. The rebuild() below is still needed: without a home no signal would
    // bring one.
    QString search = m_home ? m_home->searchText() : QString();
    m_rules.clearFilters(search);
    if (m_home) {
        m_home->setSearchText(search);
    }
    rebuild();
}

// An id that the present filters do not list does not stay selected, since rebuild() clears it
// again.
void TasksScreenModel::select(const QString &taskID) {
    const QUuid id = QUuid::fromString(taskID);
    if (id.isNull()) {
        return;
    }
    m_selected = id;
    rebuild();
}

void TasksScreenModel::panelClosed(const QString &taskID) {
    // A panel may report its closing after another task was selected. If A's panel closes when B
    // is already selected, the ids differ and B stays open.
    if (!m_selected.isNull() && m_selected == QUuid::fromString(taskID)) {
        closePanel();
    }
}

void TasksScreenModel::closePanel() {
    if (!m_selected.isNull()) {
        m_selected = QUuid();
        rebuild();
    }
}

void TasksScreenModel::toggleCompletion(const QString &taskID) {
    // Ignored while the home model refreshes or mutates. The row is not touched here; it changes
    // when the task's own signal arrives.
    if (NoteTask *task = taskWithID(taskID); task && m_home && !busy()) {
        m_home->toggleTaskCompletion(task);
    }
}

// Only one editor exists at a time: an earlier one is handed to deleteLater() and replaced. The
// details panel is closed first, so the two are not open together.
void TasksScreenModel::edit(const QString &taskID) {
    NoteTask *task = taskWithID(taskID);
    if (!task) {
        return;
    }
    closePanel();
    if (m_editor) {
        m_editor->deleteLater();
    }
    TaskEditorModel::Dependencies deps;
    deps.permissions = m_deps.permissions;
    deps.reschedule = m_deps.reschedule;
    deps.zone = m_rules.calendar().zone();
    // The save function is held by the editor and may run when this model or the task is gone; the
    // guarded pointers are null then.
    QPointer<TasksScreenModel> self(this);
    QPointer<NoteTask> target(task);
    deps.save = [self, target](QString title, QString description, std::optional<QDateTime> reminder,
                               QString repeatRate) -> QCoro::Task<bool> {
        if (!self) {
            co_return false;
        }
        // A lambda coroutine reads its captures from the closure object, not from its own frame.
        // self and target are therefore used before the co_await, and only the local result after
        // it.
        QCoro::Task<bool> saving = self->saveEdit(target, std::move(title), std::move(description),
                                                  std::move(reminder), std::move(repeatRate));
        const bool saved = co_await std::move(saving);
        co_return saved;
    };
    m_editor = new TaskEditorModel(task, m_now, std::move(deps), this);
    connect(m_editor, &TaskEditorModel::closeRequested, this, &TasksScreenModel::closeEditor);
    Q_EMIT sheetsChanged();
}

// False means not saved: the home or the task is gone, or performMutation() gave false. The edit
// runs inside performMutation(), and the nested function captures the home pointer instead of this
// model.
QCoro::Task<bool> TasksScreenModel::saveEdit(QPointer<NoteTask> task, QString title, QString description,
                                             std::optional<QDateTime> reminder, QString repeatRate) {
    if (!m_home || !task) {
        co_return false;
    }
    HomeViewModel *home = m_home;
    QCoro::Task<bool> mutation =
        home->performMutation([home, task, title, description, reminder, repeatRate]() -> QCoro::Task<void> {
            if (!task) {
                // Thrown because the nested function returns nothing: a plain return could not be
                // told from a finished edit.
                throw AppError(QStringLiteral("The task is gone."));
            }
            QCoro::Task<void> editing = home->editTask(task, title, description, reminder, repeatRate);
            co_await std::move(editing);
        });
    const bool saved = co_await std::move(mutation);
    co_return saved;
}

void TasksScreenModel::closeEditor() {
    if (m_editor) {
        // The sheet goes first (the view drops it on the signal), then its model.
        TaskEditorModel *closed = m_editor;
        // Cleared before the signal, so its receivers find no editor. The editor's own
        // closeRequested leads here, so it may still be running and is deleted later, not at once.
        m_editor = nullptr;
        Q_EMIT sheetsChanged();
        closed->deleteLater();
    }
}

void TasksScreenModel::askDelete(const QString &taskID) {
    NoteTask *task = taskWithID(taskID);
    if (!task) {
        return;
    }
    closePanel();
    // Nothing is deleted yet; the task waits here until cancelDelete() or confirmDelete().
    m_deleting = task;
    Q_EMIT sheetsChanged();
}

void TasksScreenModel::cancelDelete() {
    if (m_deleting) {
        m_deleting = nullptr;
        Q_EMIT sheetsChanged();
    }
}

void TasksScreenModel::confirmDelete() {
    if (m_deleting) {
        // The coroutine is started and not awaited. QCoro runs it at once up to its first wait and
        // lets it finish after the returned task object is dropped.
        deleting();
    }
}

QCoro::Task<void> TasksScreenModel::deleting() {
    // This model can be destroyed during the wait below, so after the co_await its members are
    // reached only through this pointer.
    QPointer<TasksScreenModel> self(this);
    NoteTask *task = m_deleting;
    // Taken over and cleared before the wait: the question closes at once, and a second
    // confirmation finds nothing to delete.
    m_deleting = nullptr;
    Q_EMIT sheetsChanged();
    if (!task || !m_home) {
        co_return;
    }
    QCoro::Task<bool> removing = m_home->deleteTask(task);
    const bool deleted = co_await std::move(removing);
    if (self && deleted) {
        self->closePanel();
    }
}

void TasksScreenModel::openSourceNote(const QString &taskID, bool fromPanel) {
    NoteTask *task = taskWithID(taskID);
    // A task without a source note is ignored, and then the panel stays open too.
    if (!task || !task->note()) {
        return;
    }
    if (fromPanel) {
        closePanel();
    }
    Q_EMIT openNoteRequested(task->note());
}

void TasksScreenModel::showCreate() {
    // A second request while the sheet is open is ignored, unlike edit(), which replaces its
    // editor.
    if (!m_home || !addTaskEnabled() || m_create) {
        return;
    }
    CreateTaskModel::Dependencies deps;
    deps.editor.permissions = m_deps.permissions;
    deps.editor.reschedule = m_deps.reschedule;
    deps.editor.zone = m_rules.calendar().zone();
    // The sheet gets the same clock as the list, so a clock supplied through the dependencies
    // applies to both.
    deps.now = m_deps.now;
    m_create = new CreateTaskModel(*m_home, std::move(deps), this);
    connect(m_create, &CreateTaskModel::closeRequested, this, &TasksScreenModel::closeCreate);
    // The hook is optional and is called only when a sheet really opens, after the early return
    // above.
    if (m_deps.screen) {
        m_deps.screen(QStringLiteral("CreateTask"));
    }
    Q_EMIT sheetsChanged();
}

void TasksScreenModel::closeCreate() {
    if (m_create) {
        // The sheet goes first (the view drops it on the signal), then its model.
        CreateTaskModel *closed = m_create;
        // Back to null before the signal, which also lets showCreate() open the next sheet.
        m_create = nullptr;
        Q_EMIT sheetsChanged();
        closed->deleteLater();
    }
}
