#include "home/TrashCountdown.h"

namespace TrashCountdown {

qint64 wholeDaysBetween(const QDateTime &from, const QDateTime &to, const QTimeZone &zone) {
    const QDateTime start = from.toTimeZone(zone);
    const QDateTime end = to.toTimeZone(zone);
    qint64 days = start.date().daysTo(end.date());
    // Adding calendar days keeps the wall-clock time, so a day only counts
    // once that time of day has been reached again.
    if (days > 0 && start.addDays(days) > end) {
        --days;
    } else if (days < 0 && start.addDays(days) < end) {
        ++days;
    }
    return days;
}

QDateTime daysBefore(const QDateTime &now, int days, const QTimeZone &zone) {
    return now.toTimeZone(zone).addDays(-days);
}

std::optional<int> trashDaysRemaining(const std::optional<QDateTime> &deletedAt, const QDateTime &now,
                                      const QTimeZone &zone) {
    if (!deletedAt || !deletedAt->isValid()) {
        return std::nullopt;
    }
    const QDateTime purgeDate = deletedAt->toTimeZone(zone).addDays(retentionDays);
    const qint64 days = wholeDaysBetween(now, purgeDate, zone);
    return days < 1 ? 0 : int(days);
}

} // namespace TrashCountdown
