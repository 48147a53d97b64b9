#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <optional>

// How long a note stays in the trash before the start-up purge removes it.
namespace TrashCountdown {

inline constexpr int retentionDays = 30;

// Whole days from `now` until `deletedAt` plus 30 calendar days in `zone`;
// 0 once less than one day is left; nullopt without `deletedAt`.
std::optional<int> trashDaysRemaining(const std::optional<QDateTime> &deletedAt, const QDateTime &now,
                                      const QTimeZone &zone = QTimeZone::systemTimeZone());

// The calendar date-time `days` days before `now` in `zone` (same wall-clock time).
QDateTime daysBefore(const QDateTime &now, int days, const QTimeZone &zone = QTimeZone::systemTimeZone());

// Whole calendar days from `from` to `to` in `zone`, truncated toward zero.
qint64 wholeDaysBetween(const QDateTime &from, const QDateTime &to, const QTimeZone &zone);

} // namespace TrashCountdown
