/*
 * Sorts notes and tasks into recent days and due dates and supplies the labels for them.
 * Everything is worked out from the `now` and time zone passed in, with no clock read and no state
 * kept, so results agree with each other only when the calls get the same pair. recentGroups and
 * due yield kinds, which the title overloads turn into text.
 */
#include "home/HomeDashboard.h"

#include "library/Note.h"
#include "library/NoteTask.h"
#include "services/L10n.h"

#include <algorithm>

namespace HomeDashboard {

namespace {

QDate dayOf(const QDateTime &instant, const QTimeZone &calendar) {
    return instant.toTimeZone(calendar).date();
}

// The start of the calendar day `days` after the day of `now`; invalid when
// the calendar has no such instant.
QDateTime startOfDay(const QDateTime &now, int days, const QTimeZone &calendar) {
    return dayOf(now, calendar).addDays(days).startOfDay(calendar);
}

// `now` moved by whole calendar days, keeping its time of day.
QDateTime shiftedByDays(const QDateTime &now, int days, const QTimeZone &calendar) {
    return now.toTimeZone(calendar).addDays(days);
}

// A task whose completion was never set counts as open.
bool isOpen(const NoteTask *task) {
    return !task->isCompleted().value_or(false);
}

// There is no lower bound, so overdue tasks are included, while a reminder exactly at `end` is
// not. Each task returned has a reminder, which dueSoon relies on when it dereferences them to
// sort.
QList<NoteTask *> openBefore(const QList<NoteTask *> &tasks, const QDateTime &end) {
    QList<NoteTask *> out;
    for (NoteTask *task : tasks) {
        const std::optional<QDateTime> reminder = task->reminderTime();
        if (isOpen(task) && reminder && *reminder < end) {
            out.append(task);
        }
    }
    return out;
}

} // namespace

QList<RecentGroup> recentGroups(const QList<Note *> &notes, const QDateTime &now, const QTimeZone &calendar) {
    const QDate today = dayOf(now, calendar);
    const QDateTime dayBefore = shiftedByDays(now, -1, calendar);
    QList<RecentGroup> groups = {{Day::today, {}}, {Day::yesterday, {}}, {Day::earlier, {}}};
    // Nothing is sorted here: the caller's order decides which ten notes are considered and how
    // they follow each other within a group.
    for (Note *note : notes.mid(0, 10)) {
        const QDate day = dayOf(note->lastEdited().value_or(note->timestamp()), calendar);
        if (day == today) {
            groups[0].notes.append(note);
        } else if (dayBefore.isValid() && day == dayOf(dayBefore, calendar)) {
            groups[1].notes.append(note);
        } else {
            // A note dated after today matches neither test and lands here too.
            groups[2].notes.append(note);
        }
    }
    groups.removeIf([](const RecentGroup &group) { return group.notes.isEmpty(); });
    return groups;
}

QList<NoteTask *> dueSoon(const QList<NoteTask *> &tasks, const QDateTime &now, const QTimeZone &calendar) {
    // Day 8 is the first one excluded: on 1 March the end is 9 March at its start, so a reminder
    // late on 8 March still counts.
    const QDateTime end = startOfDay(now, 8, calendar);
    if (!end.isValid()) {
        return {};
    }
    QList<NoteTask *> selected = openBefore(tasks, end);
    // Tasks with equal reminders keep their given order, which also settles which of them make the
    // cut to three.
    std::stable_sort(selected.begin(), selected.end(),
                     [](NoteTask *a, NoteTask *b) { return *a->reminderTime() < *b->reminderTime(); });
    return selected.mid(0, 3);
}

int dueTodayCount(const QList<NoteTask *> &tasks, const QDateTime &now, const QTimeZone &calendar) {
    const QDateTime end = startOfDay(now, 1, calendar);
    return end.isValid() ? int(openBefore(tasks, end).size()) : 0;
}

Due due(const QDateTime &reminder, const QDateTime &now, const QTimeZone &calendar) {
    // Tested before the days are compared, so a reminder from earlier today is overdue, while one
    // exactly at `now` is still today.
    if (reminder < now) {
        return {Due::Kind::overdue, {}};
    }
    const QDate day = dayOf(reminder, calendar);
    if (day == dayOf(now, calendar)) {
        return {Due::Kind::today, {}};
    }
    const QDateTime dayAfter = shiftedByDays(now, 1, calendar);
    if (dayAfter.isValid() && day == dayOf(dayAfter, calendar)) {
        return {Due::Kind::tomorrow, {}};
    }
    return {Due::Kind::later, reminder};
}

QString title(Day day) {
    switch (day) {
    case Day::today:
        return L10n::text(QStringLiteral("date.today"));
    case Day::yesterday:
        return L10n::text(QStringLiteral("date.yesterday"));
    case Day::earlier:
        break;
    }
    return L10n::text(QStringLiteral("mac.askAI.history.earlier"), QStringLiteral("Earlier"));
}

QString title(const Due &due, const QTimeZone &calendar, const QLocale &locale) {
    switch (due.kind) {
    case Due::Kind::overdue:
        return L10n::text(QStringLiteral("mac.tasks.overdue"), QStringLiteral("Overdue"));
    case Due::Kind::today:
        return L10n::text(QStringLiteral("date.today"));
    case Due::Kind::tomorrow:
        return L10n::text(QStringLiteral("date.tomorrow"));
    case Due::Kind::later:
        break;
    }
    // Only the names follow the locale; the order of the parts is fixed. In US English, 3 March
    // 2025 reads "Mon, Mar 3".
    const QDate date = dayOf(due.date, calendar);
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.monthName(date.month(), QLocale::ShortFormat) + u' ' + QString::number(date.day());
}

} // namespace HomeDashboard
