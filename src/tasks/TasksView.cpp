/*
 * Works out what the tasks screen shows from plain Task copies, the search text and a `now` passed
 * in by the caller. filteredTasks() applies the status, date and search filters and sorts what is
 * left; groups() splits that sorted list by groupKey(), so each group keeps the same order. Date
 * filters, groups and the week strip share one TaskCalendar, which decides where a day begins. The
 * functions at the end change the filter, range and anchor fields that later calls read; results
 * already returned stay as they were.
 */
#include "tasks/TasksView.h"

#include "library/Note.h"
#include "library/NoteTask.h"
#include "services/L10n.h"
#include "tasks/LocalizedSearch.h"

#include <algorithm>

// Copies the values out, so filtering and sorting never touch the library object. noteTitle stays
// unset when the task has no note.
TasksView::Task TasksView::Task::from(const NoteTask &task) {
    Task out;
    out.id = task.id();
    out.title = task.title();
    out.taskDescription = task.taskDescription();
    out.timestamp = task.timestamp();
    out.reminderTime = task.reminderTime();
    out.isCompleted = task.isCompleted();
    out.repeatRate = task.repeatRate();
    if (const Note *note = task.note()) {
        out.noteTitle = note->title();
    }
    return out;
}

TasksView::TasksView(const QDateTime &created, TaskCalendar calendar)
    : rangeStart(created), rangeEnd(created), weekAnchor(created), m_calendar(std::move(calendar)) {}

// All and NoDate are settled first because they must accept tasks without a reminder. The other
// filters need one, so a missing reminder fails them before the switch reads it.
bool TasksView::matchesDate(const Task &task, const QDateTime &now) const {
    if (dateFilter == TaskDateFilter::All) {
        return true;
    }
    if (dateFilter == TaskDateFilter::NoDate) {
        return !task.reminderTime.has_value();
    }
    if (!task.reminderTime) {
        return false;
    }
    const QDateTime &reminder = *task.reminderTime;
    switch (dateFilter) {
    case TaskDateFilter::Today:
        return m_calendar.isSameDay(reminder, now);
    // The window starts at midnight, not at `now`: on 10 March at 15:00 it runs from 10 March
    // 00:00 up to, but not including, 17 March 00:00. If the calendar gives no end, nothing
    // matches.
    case TaskDateFilter::NextSevenDays: {
        const QDateTime start = m_calendar.startOfDay(now);
        const auto end = m_calendar.addingDays(start, 7);
        return end && start <= reminder && reminder < *end;
    }
    // Compares moments, not days, so an open task due an hour ago can pass both this filter and
    // Today.
    case TaskDateFilter::Overdue:
        return !task.completed() && reminder < now;
    // Both range dates count in full because the end is the start of the day after rangeEnd: 5 May
    // to 5 May covers the whole of 5 May.
    case TaskDateFilter::Custom: {
        const QDateTime start = m_calendar.startOfDay(rangeStart);
        const auto end = m_calendar.addingDays(m_calendar.startOfDay(rangeEnd), 1);
        return end && start <= reminder && reminder < *end;
    }
    case TaskDateFilter::All:
    case TaskDateFilter::NoDate:
        break;
    }
    return true;
}

bool TasksView::matchesSearch(const Task &task, const QString &searchText) {
    if (searchText.isEmpty()) {
        return true;
    }
    return LocalizedSearch::contains(task.title, searchText) ||
           LocalizedSearch::contains(task.taskDescription, searchText) ||
           (task.noteTitle && LocalizedSearch::contains(*task.noteTitle, searchText));
}

// The status filter gets the raw optional, so it decides for itself how an unset isCompleted
// counts; completed() is not consulted.
bool TasksView::matchesFilters(const Task &task, const QString &searchText, const QDateTime &now) const {
    return TaskStatusFilter::matches(status, task.isCompleted) && matchesDate(task, now) &&
           matchesSearch(task, searchText);
}

// With newestFirst the timestamp decides, and equal timestamps fall through to the reminder order
// used otherwise: earliest first, no reminder last.
bool TasksView::sortsBefore(const Task &lhs, const Task &rhs) const {
    if (newestFirst && lhs.timestamp != rhs.timestamp) {
        return lhs.timestamp > rhs.timestamp;
    }
    // Two missing reminders are equal as well. The id breaks the tie, since std::sort does not
    // keep the input order of equal elements.
    if (lhs.reminderTime == rhs.reminderTime) {
        return lhs.id.toString(QUuid::WithoutBraces).toUpper() <
               rhs.id.toString(QUuid::WithoutBraces).toUpper();
    }
    if (!lhs.reminderTime) {
        return false; // the distant future
    }
    if (!rhs.reminderTime) {
        return true;
    }
    return *lhs.reminderTime < *rhs.reminderTime;
}

QList<TasksView::Task> TasksView::filteredTasks(const QList<Task> &tasks, const QString &searchText,
                                                const QDateTime &now) const {
    QList<Task> result;
    for (const Task &task : tasks) {
        if (matchesFilters(task, searchText, now)) {
            result.append(task);
        }
    }
    std::sort(result.begin(), result.end(),
              [this](const Task &a, const Task &b) { return sortsBefore(a, b); });
    return result;
}

// The order of the tests matters. With `now` at 15:00, an open task due at 14:00 today is Overdue,
// one due at 16:00 is Today, and a completed one is Completed whatever its reminder.
QString TasksView::groupKey(const Task &task, const QDateTime &now) const {
    if (task.completed()) {
        return Completed;
    }
    if (!task.reminderTime) {
        return NoDate;
    }
    if (*task.reminderTime < now) {
        return Overdue;
    }
    if (m_calendar.isSameDay(*task.reminderTime, now)) {
        return Today;
    }
    return Upcoming;
}

// Must hold each key groupKey() can return: groups() walks this list, so tasks under a key left
// out would disappear from the screen.
QStringList TasksView::groupOrder() {
    return {Overdue, Today, Upcoming, NoDate, Completed};
}

QString TasksView::groupTitle(const QString &key) {
    if (key == Overdue) {
        return L10n::text(QStringLiteral("mac.tasks.overdue"), QStringLiteral("Overdue"));
    }
    if (key == Today) {
        return L10n::text(QStringLiteral("date.today"));
    }
    if (key == Upcoming) {
        return L10n::text(QStringLiteral("mac.tasks.upcoming"), QStringLiteral("Upcoming"));
    }
    if (key == NoDate) {
        return L10n::text(QStringLiteral("mac.tasks.noDate"), QStringLiteral("No Date"));
    }
    return L10n::text(QStringLiteral("mac.tasks.completed"), QStringLiteral("Completed"));
}

QList<TasksView::Group> TasksView::groups(const QList<Task> &tasks, const QString &searchText,
                                          const QDateTime &now) const {
    const QList<Task> filtered = filteredTasks(tasks, searchText, now);
    QList<Group> result;
    for (const QString &key : groupOrder()) {
        Group group{key, groupTitle(key), key == Overdue, {}};
        for (const Task &task : filtered) {
            if (groupKey(task, now) == key) {
                group.tasks.append(task);
            }
        }
        if (!group.tasks.isEmpty()) {
            result.append(group);
        }
    }
    return result;
}

// A day the calendar cannot compute is skipped, so callers must not count on seven entries.
QList<QDateTime> TasksView::weekDays() const {
    const QDateTime start = m_calendar.startOfWeek(weekAnchor);
    QList<QDateTime> days;
    for (int i = 0; i < 7; ++i) {
        if (const auto day = m_calendar.addingDays(start, i)) {
            days.append(*day);
        }
    }
    return days;
}

// Uses the anchor's own month, not that of the week's first day: an anchor of 2 April in a week
// starting 30 March gives April.
QString TasksView::weekTitle() const {
    return m_calendar.locale().toString(weekAnchor.toTimeZone(m_calendar.zone()).date(),
                                        QStringLiteral("MMMM yyyy"));
}

// Counts over the tasks exactly as passed, without applying the screen's filters, and compares
// dates in the calendar so the time of day plays no part.
TasksView::DayCell TasksView::dayCell(const QDateTime &day, const QList<Task> &tasks,
                                      const QDateTime &now) const {
    const QDate date = m_calendar.dateOf(day);
    const QLocale &locale = m_calendar.locale();
    DayCell cell;
    cell.day = m_calendar.startOfDay(date);
    cell.weekdayName = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    cell.dayNumber = QString::number(date.day());
    for (const Task &task : tasks) {
        if (!task.completed() && task.reminderTime && m_calendar.dateOf(*task.reminderTime) == date) {
            ++cell.openCount;
        }
    }
    cell.countText = cell.openCount == 0 ? QStringLiteral("—") : taskCountText(cell.openCount);
    cell.today = m_calendar.dateOf(now) == date;
    // A custom range marks a cell only when both ends fall on its day, as after selectDay(). A
    // range over several days marks none.
    cell.selected = (dateFilter == TaskDateFilter::Today && cell.today) ||
                    (dateFilter == TaskDateFilter::Custom && m_calendar.dateOf(rangeStart) == date &&
                     m_calendar.dateOf(rangeEnd) == date);
    cell.accessibilityLabel = L10n::formatWithDefault(
        QStringLiteral("mac.tasks.day.accessibility"), QStringLiteral("%1$@, %2$d open tasks"),
        locale.toString(date, QLocale::LongFormat), cell.openCount);
    return cell;
}

// Only 1 takes the singular text; 0 uses the plural one.
QString TasksView::taskCountText(int count) {
    if (count == 1) {
        return L10n::formatWithDefault(QStringLiteral("mac.tasks.count.one"), QStringLiteral("%d task"),
                                       count);
    }
    return L10n::formatWithDefault(QStringLiteral("mac.tasks.count.other"), QStringLiteral("%d tasks"),
                                   count);
}

// A task whose isCompleted is unset counts as open.
int TasksView::openCount(const QList<Task> &tasks) {
    return int(std::count_if(tasks.begin(), tasks.end(), [](const Task &task) { return !task.completed(); }));
}

QString TasksView::headerSubtitle(const QList<Task> &tasks) {
    return L10n::formatWithDefault(QStringLiteral("mac.tasks.header.subtitle"),
                                   QStringLiteral("%d open action items · A little clarity for your day."),
                                   openCount(tasks));
}

// Expects the unfiltered list: if that is empty, clearing filters could not help, so it is not
// offered. The caller checks whether anything is shown, as texts come back either way.
TasksView::EmptyState TasksView::emptyState(const QList<Task> &allTasks) {
    if (allTasks.isEmpty()) {
        return {
            L10n::text(QStringLiteral("mac.tasks.empty.title"), QStringLiteral("Your next step starts here")),
            L10n::text(
                QStringLiteral("mac.tasks.empty.message"),
                QStringLiteral("Action items from your notes will appear here. You can also add a task "
                               "to a note.")),
            false};
    }
    return {L10n::text(QStringLiteral("mac.tasks.noMatches.title"), QStringLiteral("No matching tasks")),
            L10n::text(QStringLiteral("mac.tasks.noMatches.message"),
                       QStringLiteral("Try another date, status, or search.")),
            true};
}

// Leaves weekAnchor alone, so the strip stays on the week it shows.
void TasksView::selectDay(const QDateTime &day) {
    rangeStart = day;
    rangeEnd = day;
    dateFilter = TaskDateFilter::Custom;
}

void TasksView::showToday(const QDateTime &now) {
    weekAnchor = now;
    dateFilter = TaskDateFilter::Today;
}

// Negative values go back. The anchor stays put if the calendar cannot compute the new day.
void TasksView::moveWeek(int days) {
    if (const auto moved = m_calendar.addingDays(weekAnchor, days)) {
        weekAnchor = *moved;
    }
}

// With an end of 10 May, a start of 12 May makes both 12 May, so this call never leaves a reversed
// range.
void TasksView::setRangeStart(const QDateTime &start) {
    rangeStart = start;
    if (rangeStart > rangeEnd) {
        rangeEnd = rangeStart;
    }
}

// Empties the caller's string in place. The order, range dates and week anchor are kept.
void TasksView::clearFilters(QString &searchText) {
    dateFilter = TaskDateFilter::All;
    status = TaskStatusFilter::Open;
    searchText.clear();
}
