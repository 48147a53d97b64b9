#pragma once

#include "services/L10n.h"
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

class Note;
class NoteTask;

// What the home dashboard derives from the library: recent notes by day,
// the tasks due soon, the count of open tasks due by today and the due state
// of a reminder. Pure functions of the current instant and the user's
// calendar (its time zone): days are calendar days there, and day steps are
// calendar steps, so days of 23 or 25 hours count as one day.
namespace HomeDashboard {

enum class Day { today, yesterday, earlier };

struct RecentGroup {
    Day day = Day::today;
    QList<Note *> notes; // never empty

    friend bool operator==(const RecentGroup &, const RecentGroup &) = default;
};

struct Due {
    enum class Kind { later, overdue, today, tomorrow };
    Kind kind = Kind::later;
    QDateTime date; // later only: the reminder time

    friend bool operator==(const Due &a, const Due &b) {
        return a.kind == b.kind && (a.kind != Kind::later || a.date == b.date);
    }
};

// The first 10 notes, grouped today / yesterday / earlier by their last edit
// (their creation when never edited), each group in input order. Dates on a
// later day than today count as earlier.
QList<RecentGroup> recentGroups(const QList<Note *> &notes, const QDateTime &now, const QTimeZone &calendar);
// Up to 3 open tasks with a reminder before the start of the eighth day from
// today, overdue ones included, earliest first (ties in input order).
QList<NoteTask *> dueSoon(const QList<NoteTask *> &tasks, const QDateTime &now, const QTimeZone &calendar);
// Open tasks with a reminder before the start of tomorrow, overdue ones included.
int dueTodayCount(const QList<NoteTask *> &tasks, const QDateTime &now, const QTimeZone &calendar);
// Overdue before now; else today, tomorrow or later by calendar day.
Due due(const QDateTime &reminder, const QDateTime &now, const QTimeZone &calendar);

QString title(Day day);
// "Overdue", "Today", "Tomorrow", or the date as abbreviated weekday, month and day in `locale`.
QString title(const Due &due, const QTimeZone &calendar, const QLocale &locale = L10n::displayLocale());

} // namespace HomeDashboard
