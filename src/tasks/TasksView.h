#pragma once

#include "tasks/TaskCalendar.h"
#include "tasks/TaskDateFilter.h"
#include "tasks/TaskStatusFilter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class NoteTask;

// The tasks screen's state and every rule it shows: filters, order, groups,
// the week strip, counts and the empty state. The screen's view model owns
// one, binds to its results and passes the timeline's `now` (ticked every
// 60 s) and the home model's tasks and search text in. Nothing here reads a
// clock or changes library data.
class TasksView {
public:
    // The fields of a task the rules read.
    struct Task {
        QUuid id;
        QString title;
        QString taskDescription;
        QDateTime timestamp;
        std::optional<QDateTime> reminderTime;
        std::optional<bool> isCompleted;
        std::optional<QString> noteTitle; // absent without a note
        QString repeatRate;

        static Task from(const NoteTask &task);
        bool completed() const { return isCompleted.value_or(false); }
    };

    struct Group {
        QString key;
        QString title;
        bool overdue = false; // the header is drawn red
        QList<Task> tasks;
    };

    struct DayCell {
        QDateTime day; // start of the day
        QString weekdayName;
        QString dayNumber;
        int openCount = 0;
        QString countText; // "—" for none
        bool selected = false;
        bool today = false;
        QString accessibilityLabel;
    };

    struct EmptyState {
        QString title;
        QString message;
        bool offersClearFilters = false;
    };

    static inline const QString Overdue = QStringLiteral("Overdue");
    static inline const QString Today = QStringLiteral("Today");
    static inline const QString Upcoming = QStringLiteral("Upcoming");
    static inline const QString NoDate = QStringLiteral("No Date");
    static inline const QString Completed = QStringLiteral("Completed");

    // A screen created at `created` (the range and week anchor start there).
    TasksView(const QDateTime &created, TaskCalendar calendar);

    // State (initial: all, open, created, created, created, false).
    TaskDateFilter::Value dateFilter = TaskDateFilter::All;
    TaskStatusFilter::Value status = TaskStatusFilter::Open;
    QDateTime rangeStart;
    QDateTime rangeEnd;
    QDateTime weekAnchor;
    bool newestFirst = false;

    const TaskCalendar &calendar() const { return m_calendar; }

    bool matchesDate(const Task &task, const QDateTime &now) const;
    static bool matchesSearch(const Task &task, const QString &searchText);
    bool matchesFilters(const Task &task, const QString &searchText, const QDateTime &now) const;
    bool sortsBefore(const Task &lhs, const Task &rhs) const;
    QList<Task> filteredTasks(const QList<Task> &tasks, const QString &searchText,
                              const QDateTime &now) const;

    QString groupKey(const Task &task, const QDateTime &now) const;
    static QStringList groupOrder();
    static QString groupTitle(const QString &key);
    // The non-empty groups in display order.
    QList<Group> groups(const QList<Task> &tasks, const QString &searchText, const QDateTime &now) const;

    // The week strip: its days (starts of day), title and cells.
    QList<QDateTime> weekDays() const;
    QString weekTitle() const;
    DayCell dayCell(const QDateTime &day, const QList<Task> &tasks, const QDateTime &now) const;

    static QString taskCountText(int count);
    static int openCount(const QList<Task> &tasks);
    static QString headerSubtitle(const QList<Task> &tasks);
    static EmptyState emptyState(const QList<Task> &allTasks);

    // State changes.
    void selectDay(const QDateTime &day);
    void showToday(const QDateTime &now);
    void moveWeek(int days);
    // Moving the start past the end moves the end along.
    void setRangeStart(const QDateTime &start);
    // Back to all dates and open tasks, and an empty search text (the home
    // model's, which is the main window's search field).
    void clearFilters(QString &searchText);

private:
    TaskCalendar m_calendar;
};
