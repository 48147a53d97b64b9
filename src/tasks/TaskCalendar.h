#pragma once

#include "services/L10n.h"
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <optional>

// The user's calendar for the task rules: Gregorian days in one time zone,
// the week starting on the locale's first weekday, names from the locale.
// Day arithmetic adds calendar days (a day across a clock change is 23 or 25
// hours), never fixed numbers of seconds.
class TaskCalendar {
public:
    TaskCalendar(QTimeZone zone, QLocale locale);
    // The system's time zone with `locale` (the app's chosen language).
    static TaskCalendar current(const QLocale &locale = L10n::displayLocale());

    const QTimeZone &zone() const { return m_zone; }
    const QLocale &locale() const { return m_locale; }

    QDate dateOf(const QDateTime &moment) const;
    QDateTime startOfDay(const QDateTime &moment) const;
    QDateTime startOfDay(const QDate &date) const;
    bool isSameDay(const QDateTime &a, const QDateTime &b) const;
    // The same wall time `days` calendar days later; absent when it cannot be formed.
    std::optional<QDateTime> addingDays(const QDateTime &moment, int days) const;
    // The start of the week (locale's first weekday) holding `moment`.
    QDateTime startOfWeek(const QDateTime &moment) const;

private:
    QTimeZone m_zone;
    QLocale m_locale;
};
