/*
 * Turns the home model's task list into the rows, day cells and sheets of the tasks screen.
 * Filter, range, sort and selection calls change m_rules or m_selected and then run rebuild(),
 * which re-reads the tasks, groups them by m_rules and m_now, refills m_rows and emits changed().
 * Signals from the home model and its tasks, and a timer, end in the same rebuild(). Edits,
 * deletions and completion are handed to the home model. The editor and create sheets are child
 * objects released with deleteLater(), and sheetsChanged() announces that a sheet opened or
 * closed.
 */
#include "tasks/MacTasksScreenModel.h"

#include "app/services/L10n.h"
#include "home/MacHomeViewModel.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/core/AppError.h"

namespace {

// Used both to print and to parse the range fields, so text shown in a field can be read back
// unchanged.
const QString rangeFormat = QStringLiteral("yyyy-MM-dd");

// A function-local static is built on first use, which avoids any dependence on static
// initialisation order. The reference is mutable because setDefaultDependencies() assigns through
// it.
MacTasksScreenDependencies &defaultDependencies() {
    static MacTasksScreenDependencies deps;
    return deps;
}

} // namespace

// Reaches only models built afterwards with the parent-only constructor; existing ones keep the
// copy they took.
void MacTasksScreenModel::setDefaultDependencies(MacTasksScreenDependencies deps) {
    defaultDependencies() = std::move(deps);
}

const MacTasksScreenDependencies &MacTasksScreenModel::sharedDependencies() {
    return defaultDependencies();
}

// Starts without a home model, so there are no tasks to list until setHome() supplies one.
MacTasksScreenModel::MacTasksScreenModel(QObject *parent)
    : MacTasksScreenModel(nullptr, defaultDependencies(), parent) {}

// The initializers of m_rules read m_deps, since deps has been moved from by then. Members are
// initialised in declaration order, so m_deps has to stay declared before m_rules.
MacTasksScreenModel::MacTasksScreenModel(MacHomeViewModel *home, MacTasksScreenDependencies deps,
                                         QObject *parent)
    : QObject(parent), m_deps(std::move(deps)),
      m_rules(m_deps.now ? m_deps.now() : QDateTime::currentDateTimeUtc(),
              m_deps.calendar.value_or(TaskCalendar::current())),
      m_rows(new MacTaskRowsModel(this)) {
    // From here on m_deps.now is never empty: tick() calls it without a check and showCreate()
    // passes it on to the create sheet.
    if (!m_deps.now) {
        m_deps.now = [] {
            return QDateTime::currentDateTimeUtc();
        };
    }
    m_now = m_deps.now();
    m_tick.setInterval(m_deps.tickIntervalMs);
    connect(&m_tick, &QTimer::timeout, this, &MacTasksScreenModel::tick);
    m_tick.start();
    // Comes last because the rebuild() inside it needs m_now and m_rows to be set.
    setHome(home);
}

MacTasksScreenModel::~MacTasksScreenModel() = default;

void MacTasksScreenModel::setHome(MacHomeViewModel *home) {
    if (m_home == home) {
        return;
    }
    m_home = home;
    watchHome();
    rebuild();
    Q_EMIT homeChanged();
}

// Drops the connections of the previous call and connects to the current home model and each of
// its tasks. Clearing first keeps one connection per signal; otherwise repeated calls would make a
// single change run rebuild() several times.
void MacTasksScreenModel::watchHome() {
    for (const auto &watch : std::as_const(m_watches)) {
        disconnect(watch);
    }
    m_watches.clear();
    if (!m_home) {
        return;
    }
    // A new list can bring new task objects, so the per-task connections are renewed before the
    // rows are rebuilt. Without this, later edits to an added task would not show. The call also
    // disconnects the connection it is running from; Qt keeps the functor alive until it returns.
    m_watches.append(connect(m_home, &MacHomeViewModel::tasksChanged, this, [this] {
        watchHome();
        rebuild();
    }));
    for (auto signal : {&MacHomeViewModel::searchTextChanged, &MacHomeViewModel::isRefreshingChanged,
                        &MacHomeViewModel::isMutatingChanged, &MacHomeViewModel::sessionExpiredChanged}) {
        m_watches.append(connect(m_home, signal, this, &MacTasksScreenModel::rebuild));
    }
    // A saved edit changes the task objects in place, without a new list.
    for (NoteTask *task : m_home->tasks()) {
        if (!task) {
            continue;
        }
        for (auto signal :
             {&NoteTask::titleChanged, &NoteTask::taskDescriptionChanged, &NoteTask::reminderTimeChanged,
              &NoteTask::isCompletedChanged, &NoteTask::repeatRateChanged}) {
            m_watches.append(connect(task, signal, this, &MacTasksScreenModel::rebuild));
        }
    }
}

// Copies each task into a plain value, so the rules and the day cells work on a snapshot and not
// on the live objects. Null entries are skipped.
QList<MacTasksView::Task> MacTasksScreenModel::allTasks() const {
    QList<MacTasksView::Task> tasks;
    if (!m_home) {
        return tasks;
    }
    for (const NoteTask *task : m_home->tasks()) {
        if (task) {
            tasks.append(MacTasksView::Task::from(*task));
        }
    }
    return tasks;
}

// Flattens the groups into one list, each header followed by its tasks: groups of 2 and 3 tasks
// give 7 items and a filtered count of 5, because headers are not counted.
void MacTasksScreenModel::rebuild() {
    m_tasks = allTasks();
    const QString search = m_home ? m_home->searchText() : QString();
    const QList<MacTasksView::Group> groups = m_rules.groups(m_tasks, search, m_now);
    QList<MacTaskRowsModel::Item> items;
    int count = 0;
    bool selectionListed = false;
    for (const MacTasksView::Group &group : groups) {
        MacTaskRowsModel::Item header;
        // The prefix keeps header keys apart from task rows, whose keys are the bare UUID text.
        header.key = QStringLiteral("group:") + group.key;
        header.isHeader = true;
        header.headerTitle = group.title;
        header.headerCount = int(group.tasks.size());
        header.headerOverdue = group.overdue;
        items.append(header);
        for (const MacTasksView::Task &task : group.tasks) {
            MacTaskRowsModel::Item row;
            row.key = task.id.toString(QUuid::WithoutBraces);
            row.taskID = task.id;
            row.selected = task.id == m_selected;
            row.content = MacTaskRowContent::of(task, m_now, m_rules);
            selectionListed = selectionListed || row.selected;
            items.append(row);
            ++count;
        }
    }
    // A row that leaves the list takes its open panel with it.
    if (!m_selected.isNull() && !selectionListed) {
        // No row built above carries the selected flag in this case, so the items need no second
        // pass.
        m_selected = QUuid();
    }
    m_filteredCount = count;
    // Judged on all tasks and not on the filtered groups, so a search without hits does not change
    // it.
    m_empty = MacTasksView::emptyState(m_tasks);
    m_rows->setItems(std::move(items));
    Q_EMIT changed();
}

// Moves the screen's idea of "now" forward. rebuild() does not read the clock itself, so rebuilds
// between two ticks share one moment and time-dependent marks can lag by about one interval.
void MacTasksScreenModel::tick() {
    m_now = m_deps.now();
    rebuild();
}

// Finds the live object behind a row's id, or null when it has left the home list. Malformed text
// parses to a null UUID and is refused before the loop, so it cannot match a task by accident.
NoteTask *MacTasksScreenModel::taskWithID(const QString &taskID) const {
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

QString MacTasksScreenModel::headerSubtitle() const {
    return MacTasksView::headerSubtitle(m_tasks);
}

bool MacTasksScreenModel::busy() const {
    return m_home && (m_home->isRefreshing() || m_home->isMutating());
}

bool MacTasksScreenModel::mutating() const {
    return m_home && m_home->isMutating();
}

// Stricter than busy(): an expired session disables adding as well. showCreate() applies the same
// test before it opens the sheet.
bool MacTasksScreenModel::addTaskEnabled() const {
    return m_home && !busy() && !m_home->sessionExpired();
}

// The chips follow the order of allCases(), and setDateFilter() takes a position in that same
// order.
QVariantList MacTasksScreenModel::dateFilters() const {
    QVariantList chips;
    for (MacTaskDateFilter::Value filter : MacTaskDateFilter::allCases()) {
        chips.append(QVariantMap{{QStringLiteral("title"), MacTaskDateFilter::title(filter)},
                                 {QStringLiteral("selected"), filter == m_rules.dateFilter}});
    }
    return chips;
}

// The range is stored as a moment, so its day depends on the calendar's zone: 2025-03-09 23:00 UTC
// reads as 2025-03-10 in a zone one hour ahead.
QString MacTasksScreenModel::rangeStartText() const {
    return m_rules.calendar().dateOf(m_rules.rangeStart).toString(rangeFormat);
}

QString MacTasksScreenModel::rangeEndText() const {
    return m_rules.calendar().dateOf(m_rules.rangeEnd).toString(rangeFormat);
}

// Built afresh on each call from the tasks and the moment of the last rebuild(), which keeps the
// cells in step with the rows.
QVariantList MacTasksScreenModel::days() const {
    QVariantList cells;
    for (const QDateTime &day : m_rules.weekDays()) {
        const MacTasksView::DayCell cell = m_rules.dayCell(day, m_tasks, m_now);
        cells.append(QVariantMap{{QStringLiteral("weekday"), cell.weekdayName},
                                 {QStringLiteral("number"), cell.dayNumber},
                                 {QStringLiteral("count"), cell.countText},
                                 {QStringLiteral("selected"), cell.selected},
                                 {QStringLiteral("today"), cell.today},
                                 {QStringLiteral("accessibleName"), cell.accessibilityLabel}});
    }
    return cells;
}

QStringList MacTasksScreenModel::statusTitles() const {
    QStringList titles;
    for (MacTaskStatusFilter::Value status : MacTaskStatusFilter::allCases()) {
        titles.append(MacTaskStatusFilter::title(status));
    }
    return titles;
}

// A position in allCases(), the order that statusTitles() lists and setStatusIndex() expects.
int MacTasksScreenModel::statusIndex() const {
    return int(MacTaskStatusFilter::allCases().indexOf(m_rules.status));
}

// Out-of-range positions such as -1 are ignored. The current value is ignored too, so a control
// that writes back what it has just read starts no rebuild().
void MacTasksScreenModel::setStatusIndex(int index) {
    const auto cases = MacTaskStatusFilter::allCases();
    if (index < 0 || index >= cases.size() || cases.at(index) == m_rules.status) {
        return;
    }
    m_rules.status = cases.at(index);
    rebuild();
}

void MacTasksScreenModel::setNewestFirst(bool newestFirst) {
    if (m_rules.newestFirst != newestFirst) {
        m_rules.newestFirst = newestFirst;
        rebuild();
    }
}

QString MacTasksScreenModel::sortTitle() const {
    return m_rules.newestFirst ? L10n::text("mac.tasks.sort.newestFirst", "Newest first")
                               : L10n::text("mac.tasks.sort.reminderDate", "Reminder date");
}

QString MacTasksScreenModel::selectedID() const {
    return m_selected.isNull() ? QString() : m_selected.toString(QUuid::WithoutBraces);
}

QVariantMap MacTasksScreenModel::texts() const {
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

void MacTasksScreenModel::setDateFilter(int index) {
    const auto cases = MacTaskDateFilter::allCases();
    if (index < 0 || index >= cases.size() || cases.at(index) == m_rules.dateFilter) {
        return;
    }
    m_rules.dateFilter = cases.at(index);
    rebuild();
}

// Returns false and leaves the range alone when the text is no real date, such as 2025-02-30.
// Surrounding spaces are accepted.
bool MacTasksScreenModel::setRangeStartText(const QString &text) {
    const QDate date = QDate::fromString(text.trimmed(), rangeFormat);
    if (!date.isValid()) {
        return false;
    }
    m_rules.setRangeStart(m_rules.calendar().startOfDay(date));
    rebuild();
    return true;
}

// Compares whole days in the calendar's zone, so a range of one day is allowed: with a start of
// 2025-03-10, the end 2025-03-10 is taken and 2025-03-09 is refused. A refused end changes
// nothing.
bool MacTasksScreenModel::setRangeEndText(const QString &text) {
    const QDate date = QDate::fromString(text.trimmed(), rangeFormat);
    // The end is never before the start.
    if (!date.isValid() || date < m_rules.calendar().dateOf(m_rules.rangeStart)) {
        return false;
    }
    m_rules.rangeEnd = m_rules.calendar().startOfDay(date);
    rebuild();
    return true;
}

// The index counts within the week on show, the same list that days() turns into cells.
void MacTasksScreenModel::selectDay(int index) {
    const QList<QDateTime> week = m_rules.weekDays();
    if (index < 0 || index >= week.size()) {
        return;
    }
    m_rules.selectDay(week.at(index));
    rebuild();
}

// Uses m_now and not a fresh clock reading, so the day shown agrees with the cell that days()
// marks as today.
void MacTasksScreenModel::showToday() {
    m_rules.showToday(m_now);
    rebuild();
}

void MacTasksScreenModel::previousWeek() {
    m_rules.moveWeek(-7);
    rebuild();
}

void MacTasksScreenModel::nextWeek() {
    m_rules.moveWeek(7);
    rebuild();
}

// The search text belongs to the home model, so it goes through a local variable that
// clearFilters() works on and is then written back.
void MacTasksScreenModel::clearFilters() {
    QString search = m_home ? m_home->searchText() : QString();
    m_rules.clearFilters(search);
    if (m_home) {
        m_home->setSearchText(search);
    }
    // Needed even though a changed search text already triggers rebuild() through its signal: the
    // text may be the same as before, or there may be no home model.
    rebuild();
}

// Does not check that the task is listed, because rebuild() does: an id that matches no visible
// row is cleared again at once.
void MacTasksScreenModel::select(const QString &taskID) {
    const QUuid id = QUuid::fromString(taskID);
    if (id.isNull()) {
        return;
    }
    m_selected = id;
    rebuild();
}

// The id guards against a late report: if the panel of task A says it closed after task B was
// selected, B stays selected.
void MacTasksScreenModel::panelClosed(const QString &taskID) {
    if (!m_selected.isNull() && m_selected == QUuid::fromString(taskID)) {
        closePanel();
    }
}

void MacTasksScreenModel::closePanel() {
    if (!m_selected.isNull()) {
        m_selected = QUuid();
        rebuild();
    }
}

// Ignored while the home model is refreshing or mutating, so a second click cannot start another
// change on top of the first.
void MacTasksScreenModel::toggleCompletion(const QString &taskID) {
    if (NoteTask *task = taskWithID(taskID); task && m_home && !busy()) {
        m_home->toggleTaskCompletion(task);
    }
}

// Opens the editor for a listed task, closing the detail panel and replacing an editor that is
// still open. The editor gets the zone of the screen's calendar, so both read a reminder as the
// same day.
void MacTasksScreenModel::edit(const QString &taskID) {
    NoteTask *task = taskWithID(taskID);
    if (!task) {
        return;
    }
    closePanel();
    if (m_editor) {
        m_editor->deleteLater();
    }
    MacTaskEditorModel::Dependencies deps;
    deps.permissions = m_deps.permissions;
    deps.reschedule = m_deps.reschedule;
    deps.zone = m_rules.calendar().zone();
    // The editor holds on to the save function while it is open, and this model or the task may be
    // deleted in the meantime. The guarded pointers then turn null instead of dangling.
    QPointer<MacTasksScreenModel> self(this);
    QPointer<NoteTask> target(task);
    deps.save = [self, target](QString title, QString description, std::optional<QDateTime> reminder,
                               QString repeatRate) -> QCoro::Task<bool> {
        if (!self) {
            co_return false;
        }
        QCoro::Task<bool> saving = self->saveEdit(target, std::move(title), std::move(description),
                                                  std::move(reminder), std::move(repeatRate));
        // After this await only the local result is used. The captures live in the function
        // object, which may be destroyed while the save is running.
        const bool saved = co_await std::move(saving);
        co_return saved;
    };
    m_editor = new MacTaskEditorModel(task, m_now, std::move(deps), this);
    connect(m_editor, &MacTaskEditorModel::closeRequested, this, &MacTasksScreenModel::closeEditor);
    Q_EMIT sheetsChanged();
}

// Runs the edit as a mutation of the home model and returns whether it succeeded; a missing home
// model or task counts as not saved.
QCoro::Task<bool> MacTasksScreenModel::saveEdit(QPointer<NoteTask> task, QString title, QString description,
                                                std::optional<QDateTime> reminder, QString repeatRate) {
    if (!m_home || !task) {
        co_return false;
    }
    // The mutation captures the home model and copies of the values but not this object, so its
    // body does not depend on the screen still being there.
    MacHomeViewModel *home = m_home;
    QCoro::Task<bool> mutation =
        home->performMutation([home, task, title, description, reminder, repeatRate]() -> QCoro::Task<void> {
            // Checked again because the task can vanish between the call and the start of the
            // mutation. The body returns no value, so an exception is its way to report the loss.
            if (!task) {
                throw AppError(QStringLiteral("The task is gone."));
            }
            QCoro::Task<void> editing = home->editTask(task, title, description, reminder, repeatRate);
            co_await std::move(editing);
        });
    const bool saved = co_await std::move(mutation);
    co_return saved;
}

void MacTasksScreenModel::closeEditor() {
    if (m_editor) {
        // This runs inside the editor's own closeRequested() signal, so the object has to outlive
        // the emission; a plain delete would destroy the sender in the middle of it.
        m_editor->deleteLater();
        m_editor = nullptr;
        Q_EMIT sheetsChanged();
    }
}

// Only remembers the task and shows the question; the deletion starts in confirmDelete().
void MacTasksScreenModel::askDelete(const QString &taskID) {
    NoteTask *task = taskWithID(taskID);
    if (!task) {
        return;
    }
    closePanel();
    m_deleting = task;
    Q_EMIT sheetsChanged();
}

void MacTasksScreenModel::cancelDelete() {
    if (m_deleting) {
        m_deleting = nullptr;
        Q_EMIT sheetsChanged();
    }
}

void MacTasksScreenModel::confirmDelete() {
    if (m_deleting) {
        // The returned coroutine is not awaited: it starts at once and carries on by itself after
        // this method returns.
        deleting();
    }
}

// Takes the task out of m_deleting before the first await, so the question closes immediately and
// a second confirmation finds nothing to delete.
QCoro::Task<void> MacTasksScreenModel::deleting() {
    QPointer<MacTasksScreenModel> self(this);
    NoteTask *task = m_deleting;
    m_deleting = nullptr;
    Q_EMIT sheetsChanged();
    if (!task || !m_home) {
        co_return;
    }
    QCoro::Task<bool> removing = m_home->deleteTask(task);
    const bool deleted = co_await std::move(removing);
    // The screen may be gone after the await. A failed deletion leaves the panel as it was.
    if (self && deleted) {
        self->closePanel();
    }
}

// Does nothing for a task without a note. The selection is kept unless the request came from the
// panel itself.
void MacTasksScreenModel::openSourceNote(const QString &taskID, bool fromPanel) {
    NoteTask *task = taskWithID(taskID);
    if (!task || !task->note()) {
        return;
    }
    if (fromPanel) {
        closePanel();
    }
    Q_EMIT openNoteRequested(task->note());
}

// Keeps to one create sheet: a request made while it is open is ignored, whereas edit() replaces
// its open editor.
void MacTasksScreenModel::showCreate() {
    if (!m_home || !addTaskEnabled() || m_create) {
        return;
    }
    MacCreateTaskModel::Dependencies deps;
    deps.editor.permissions = m_deps.permissions;
    deps.editor.reschedule = m_deps.reschedule;
    deps.editor.zone = m_rules.calendar().zone();
    deps.now = m_deps.now;
    m_create = new MacCreateTaskModel(*m_home, std::move(deps), this);
    connect(m_create, &MacCreateTaskModel::closeRequested, this, &MacTasksScreenModel::closeCreate);
    if (m_deps.screen) {
        m_deps.screen(QStringLiteral("CreateTask"));
    }
    Q_EMIT sheetsChanged();
}

void MacTasksScreenModel::closeCreate() {
    if (m_create) {
        // Deferred for the same reason as in closeEditor(): the sheet is still emitting
        // closeRequested().
        m_create->deleteLater();
        m_create = nullptr;
        Q_EMIT sheetsChanged();
    }
}
