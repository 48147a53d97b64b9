#pragma once

#include <QDateTime>
#include <QFlags>
#include <QJsonObject>
#include <QTimeZone>
#include <optional>

// Calendar fields a trigger matches (Gregorian; weekday 1 is Sunday … 7 is
// Saturday). Fields left unset match any value, except hour and minute, which
// count as 0 when unset. No time zone is kept: matching happens in the zone
// given to nextDate().
struct DateComponents {
    enum Field {
        Year = 0x01,
        Month = 0x02,
        Day = 0x04,
        Weekday = 0x08,
        Hour = 0x10,
        Minute = 0x20,
    };
    Q_DECLARE_FLAGS(Fields, Field)

    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> weekday;
    std::optional<int> hour;
    std::optional<int> minute;

    // The chosen fields of `moment` as read in `zone`.
    static DateComponents of(const QDateTime &moment, const QTimeZone &zone, Fields fields);
    // Sunday-based weekday (1…7) of a date.
    static int weekdayOf(const QDate &date);

    // The first moment strictly after `after` whose local date and time in
    // `zone` match. A wall time that does not exist that day (a daylight-saving
    // gap) gives the first existing moment after it, i.e. the end of the gap; a
    // wall time that occurs twice gives its first occurrence only. Absent when
    // nothing matches within eight years.
    std::optional<QDateTime> nextDate(const QDateTime &after, const QTimeZone &zone) const;

    QJsonObject toJson() const;
    // Throws JsonError for values of the wrong type.
    static DateComponents fromJson(const QJsonObject &object);

    friend bool operator==(const DateComponents &, const DateComponents &) = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DateComponents::Fields)
