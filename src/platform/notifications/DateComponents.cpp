/*
 * Finds the next moment that fits a partly filled calendar date and time in a zone, and converts
 * such components from a moment and to and from JSON. nextDate() walks day by day over the dates
 * that fit and has firstOccurrence() turn each into a real moment, which matters where the clocks
 * change. An unset date field fits any date, while an unset hour or minute counts as 0.
 */
#include "platform/notifications/DateComponents.h"

#include "platform/json/Json.h"

#include <algorithm>

namespace {

// 2930 days, enough for February 29 across a century year that is no leap year: from 2096 to 2104
// it takes 2921 days.
constexpr int kSearchDays = 8 * 366 + 2;
constexpr int kDaySeconds = 24 * 60 * 60;

// The moment a wall time of `date` reads in `zone`: its first occurrence when
// the wall time repeats, the end of the gap when it does not exist.
std::optional<QDateTime> firstOccurrence(const QDate &date, const QTime &time, const QTimeZone &zone) {
    const QDateTime wallAsUtc(date, time, QTimeZone::utc());
    // The offsets a day to either side are those before and after a clock change near this wall
    // time. Away from a change they are equal.
    const int before = zone.offsetFromUtc(wallAsUtc.addSecs(-kDaySeconds));
    const int after = zone.offsetFromUtc(wallAsUtc.addSecs(kDaySeconds));
    std::optional<QDateTime> first;
    for (const int offset : {before, after}) {
        const QDateTime candidate = wallAsUtc.addSecs(-offset);
        // A candidate counts only if the zone really has that offset at that moment. When clocks
        // go back from +2 to +1 at 01:00 UTC, 02:30 fits both 00:30 and 01:30 UTC, and the earlier
        // one is taken.
        if (zone.offsetFromUtc(candidate) == offset && (!first || candidate < *first)) {
            first = candidate;
        }
    }
    if (first) {
        return first;
    }
    // Inside a gap the wall time read with the earlier offset lands just past
    // the transition that opened the gap.
    const QTimeZone::OffsetData transition = zone.previousTransition(wallAsUtc.addSecs(-before + 1));
    if (!transition.atUtc.isValid()) {
        return std::nullopt;
    }
    return transition.atUtc.toUTC();
}

} // namespace

int DateComponents::weekdayOf(const QDate &date) {
    // Qt counts Monday as 1 to Sunday as 7; here Sunday is 1, Monday 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

DateComponents DateComponents::of(const QDateTime &moment, const QTimeZone &zone, Fields fields) {
    // Converted first, because even the day and year of a moment depend on the zone.
    const QDateTime local = moment.toTimeZone(zone);
    DateComponents components;
    if (fields & Year) {
        components.year = local.date().year();
    }
    if (fields & Month) {
        components.month = local.date().month();
    }
    if (fields & Day) {
        components.day = local.date().day();
    }
    if (fields & Weekday) {
        components.weekday = weekdayOf(local.date());
    }
    if (fields & Hour) {
        components.hour = local.time().hour();
    }
    if (fields & Minute) {
        components.minute = local.time().minute();
    }
    return components;
}

std::optional<QDateTime> DateComponents::nextDate(const QDateTime &after, const QTimeZone &zone) const {
    const QTime time(hour.value_or(0), minute.value_or(0));
    if (!time.isValid() || !after.isValid() || !zone.isValid()) {
        return std::nullopt;
    }
    // 2000 is a leap year, so February 29 passes, while April 31 is turned down at once instead of
    // after the whole search.
    if (month && day && !QDate(2000, *month, *day).isValid()) {
        return std::nullopt;
    }
    // Starts a day early as a margin; moments that are not later than `after` are dropped below.
    QDate date = after.toTimeZone(zone).date().addDays(-1);
    // Jumps to a future year, so that the limit on days is counted from its January 1.
    if (year && date.year() < *year) {
        date = QDate(*year, 1, 1);
    }
    for (int step = 0; step < kSearchDays; ++step, date = date.addDays(1)) {
        if (year && date.year() > *year) {
            return std::nullopt;
        }
        if ((year && date.year() != *year) || (month && date.month() != *month) ||
            (day && date.day() != *day) || (weekday && weekdayOf(date) != *weekday)) {
            continue;
        }
        const std::optional<QDateTime> moment = firstOccurrence(date, time, zone);
        // Strictly later: with hour 9 alone, asking at exactly 09:00 gives 09:00 of the next day,
        // so a result can be passed back in to get the following one.
        if (moment && *moment > after) {
            return moment;
        }
    }
    return std::nullopt;
}

QJsonObject DateComponents::toJson() const {
    QJsonObject object;
    // Unset fields are left out, which keeps an unset hour apart from hour 0.
    const auto put = [&object](const char *key, const std::optional<int> &value) {
        if (value) {
            object.insert(QLatin1String(key), *value);
        }
    };
    put("year", year);
    put("month", month);
    put("day", day);
    put("weekday", weekday);
    put("hour", hour);
    put("minute", minute);
    return object;
}

// The keys must stay equal to those in toJson(), or a field would be lost on the way back.
DateComponents DateComponents::fromJson(const QJsonObject &object) {
    DateComponents components;
    components.year = Json::optional<int>(object, QStringLiteral("year"));
    components.month = Json::optional<int>(object, QStringLiteral("month"));
    components.day = Json::optional<int>(object, QStringLiteral("day"));
    components.weekday = Json::optional<int>(object, QStringLiteral("weekday"));
    components.hour = Json::optional<int>(object, QStringLiteral("hour"));
    components.minute = Json::optional<int>(object, QStringLiteral("minute"));
    return components;
}
