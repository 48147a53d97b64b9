/*
 * Converts between RFC 3339 text and QDateTime, with UTC as the common form. parse() checks the
 * layout by pattern first, then the calendar and clock values, then applies the offset; the two
 * writers convert to UTC before formatting, which is what makes their literal Z true.
 */
#include "Rfc3339.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace Rfc3339 {

std::optional<QDateTime> parse(QStringView text) {
    // Groups 1 to 6 are date and time, 7 the fraction, 8 the Z, and 9 to 11 the offset's sign,
    // hours and minutes.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const auto match = pattern.match(text.toString());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    int msec = 0;
    if (match.hasCaptured(7)) {
        // Padding then cutting gives exactly three digits: "5" becomes "500", and "007123" becomes
        // "007", or 7 ms.
        const QString fraction = (match.captured(7) + QStringLiteral("00")).left(3);
        msec = fraction.toInt();
    }
    const QTime time(number(4), number(5), number(6), msec);
    // The pattern checks digits only, so February 30 or second 60 is turned away here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    if (!match.hasCaptured(8)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        // "+02:30" gives (2 * 60 + 30) * 60 = 9000 seconds.
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (match.capturedView(9) == QLatin1String("-")) {
            offsetSeconds = -offsetSeconds;
        }
    }
    const QDateTime local(date, time, Qt::OffsetFromUTC, offsetSeconds);
    QDateTime utc = local.toUTC();
    // The offset may carry the instant out of years 1 to 9999, which the
    // writers cannot put in four digits.
    const int year = utc.date().year();
    if (year < 1 || year > 9999) {
        return std::nullopt;
    }
    return utc;
}

QString formatWithMilliseconds(const QDateTime &dateTime) {
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString format(const QDateTime &dateTime) {
    // Milliseconds are dropped, not rounded: 03.999 is written as 03.
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

} // namespace Rfc3339
