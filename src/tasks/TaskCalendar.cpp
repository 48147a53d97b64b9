/*
 * Converts between moments and calendar days of one time zone, so days are compared and counted by
 * local date.
 */
#include "tasks/TaskCalendar.h"

TaskCalendar::TaskCalendar(QTimeZone zone, QLocale locale)
    : m_zone(std::move(zone)), m_locale(std::move(locale)) {}

TaskCalendar TaskCalendar::current(const QLocale &locale) {
    return TaskCalendar(QTimeZone::systemTimeZone(), locale);
}

QDate TaskCalendar::dateOf(const QDateTime &moment) const {
    return moment.toTimeZone(m_zone).date();
}

QDateTime TaskCalendar::startOfDay(const QDateTime &moment) const {
    return startOfDay(dateOf(moment));
}

QDateTime TaskCalendar::startOfDay(const QDate &date) const {
    return date.startOfDay(m_zone);
}

bool TaskCalendar::isSameDay(const QDateTime &a, const QDateTime &b) const {
    return dateOf(a) == dateOf(b);
}

std::optional<QDateTime> TaskCalendar::addingDays(const QDateTime &moment, int days) const {
    const QDateTime result = moment.toTimeZone(m_zone).addDays(days);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result;
}

QDateTime TaskCalendar::startOfWeek(const QDateTime &moment) const {
    const QDate date = dateOf(moment);
    // Days to step back to the week's first day; adding 7 avoids a negative remainder. Sunday (7)
    // in a Monday-first week (1) gives 13 % 7 = 6, Monday in a Sunday-first week gives 1 % 7 = 1.
    const int back = (date.dayOfWeek() - int(m_locale.firstDayOfWeek()) + 7) % 7;
    return startOfDay(date.addDays(-back));
}
