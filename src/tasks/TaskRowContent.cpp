/*
 * Turns one task into the ready texts and flags of its row and detail panel. The caller passes the
 * reference time and the rules, and the locale, time zone and overdue decision all come from those
 * rules, so rows built in one pass agree with each other and with their groups. Nothing is kept
 * between calls.
 */
#include "tasks/TaskRowContent.h"

#include "services/L10n.h"
#include "tasks/TaskRepeatTitle.h"

namespace {

// The moment is moved to the calendar's zone before its time is taken, so the result does not
// depend on the zone the value was stored in.
QString shortTime(const QDateTime &moment, const TaskCalendar &calendar) {
    return calendar.locale().toString(moment.toTimeZone(calendar.zone()).time(), QLocale::ShortFormat);
}

} // namespace

TaskRowContent TaskRowContent::of(const TasksView::Task &task, const QDateTime &now, const TasksView &rules) {
    const TaskCalendar &calendar = rules.calendar();
    const QLocale &locale = calendar.locale();
    TaskRowContent row;
    row.completed = task.completed();
    row.checkboxSymbol = row.completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    // The title is an argument, never part of the pattern: a "%" in it stays as typed.
    row.checkboxAccessibleName = row.completed
                                     ? L10n::text("mac.tasks.markIncomplete", "Mark incomplete")
                                     : L10n::formatWithDefault(QStringLiteral("mac.tasks.markComplete"),
                                                               QStringLiteral("Complete %@"), task.title);
    row.title = task.title;
    row.hasNote = task.noteTitle.has_value();
    row.noteTitle = task.noteTitle.value_or(L10n::text(QStringLiteral("noteDetails.tabs.note")));

    const std::optional<QString> repeatTitle = taskRepeatTitle(task.repeatRate);
    // Only "none" hides the repeat mark. A rate outside the five known ones still shows: "every
    // OTHER day" stays as stored in the tooltip and becomes "Every Other Day" in the panel.
    row.showsRepeat = task.repeatRate.toLower() != QLatin1String("none");
    row.repeatTooltip = repeatTitle.value_or(task.repeatRate);
    row.repeatLine = repeatTitle.value_or(capitalizedWords(task.repeatRate));

    if (task.reminderTime) {
        // Converted first, because the date parts below are read straight from this value. A
        // reminder at 23:30 UTC read in a zone two hours ahead is 01:30 on the following day, and
        // both date and time must say so.
        const QDateTime reminder = task.reminderTime->toTimeZone(calendar.zone());
        row.hasReminder = true;
        row.reminderText = calendar.isSameDay(reminder, now)
                               ? shortTime(reminder, calendar)
                               : locale.toString(reminder.date(), QStringLiteral("MMM d"));
        row.reminderTooltip = locale.toString(reminder.date(), QLocale::LongFormat) + QStringLiteral(", ") +
                              shortTime(reminder, calendar);
        // Asks the grouping rules instead of comparing times here, so a red reminder and the
        // overdue group cannot disagree. Without a reminder the flag keeps its default, false.
        row.reminderOverdue = rules.groupKey(task, now) == TasksView::Overdue;
        row.reminderLine = locale.toString(reminder.date(), QStringLiteral("MMM d, yyyy")) +
                           QStringLiteral(", ") + shortTime(reminder, calendar);
    } else {
        row.reminderLine = L10n::text("mac.tasks.detail.noReminder", "No date");
    }

    row.descriptionPlaceholder = task.taskDescription.isEmpty();
    row.description = row.descriptionPlaceholder
                          ? L10n::text("mac.tasks.detail.noDescription", "No description added.")
                          : task.taskDescription;
    row.statusLine = row.completed ? L10n::text("mac.tasks.completed", "Completed")
                                   : L10n::text("mac.tasks.status.open", "Open");
    return row;
}
