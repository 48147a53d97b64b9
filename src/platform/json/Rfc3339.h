#pragma once

#include <QDateTime>
#include <QStringView>
#include <optional>

// Backend timestamps: RFC 3339 with or without fractional seconds
// ("2026-01-02T09:05:03Z", "2026-01-02T09:05:03.007123+02:00").
namespace Rfc3339 {

// The instant in UTC, or nullopt when the text is not an RFC 3339 date-time
// or the instant falls outside the years 1 to 9999 in UTC (what format() can
// write back). Fractions beyond milliseconds are truncated.
std::optional<QDateTime> parse(QStringView text);

// "2026-01-02T09:05:03.007Z"
QString formatWithMilliseconds(const QDateTime &dateTime);
// "2026-01-02T09:05:03Z"
QString format(const QDateTime &dateTime);

} // namespace Rfc3339
