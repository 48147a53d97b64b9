/*
 * Checks which moment DateComponents names as the next match after a given instant, with Berlin's
 * clock changes as the hard cases, and that components survive JSON and can be taken from a date.
 * Instants are written in UTC, while the components are read as Berlin wall-clock time.
 */
#include "platform/notifications/DateComponents.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime utc(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

TEST(DateComponents, NextDateInTheUsersZone) {
    DateComponents daily230;
    daily230.hour = 2;
    daily230.minute = 30;
    DateComponents mondays9;
    // Here 2 is Monday: after Wednesday 14 January 2026 the answer is Monday the 19th at 09:00
    // CET, which is 08:00 UTC.
    mondays9.weekday = 2;
    mondays9.hour = 9;
    DateComponents the31st;
    the31st.day = 31;
    the31st.hour = 8;
    // The order is year, month, day, weekday, hour, minute.
    DateComponents pastOneShot{2025, 1, 1, std::nullopt, 8, 0};
    struct Case {
        const char *name;
        DateComponents components;
        QDateTime after;
        std::optional<QDateTime> expected;
    } cases[] = {
        // Sunday 29 March 2026: 02:00–03:00 does not exist in Berlin; 03:00 CEST is 01:00 UTC.
        {"spring-forward gap", daily230, utc(2026, 3, 28, 11, 0), utc(2026, 3, 29, 1, 0)},
        {"the day after the gap", daily230, utc(2026, 3, 29, 1, 0), utc(2026, 3, 30, 0, 30)},
        // Sunday 25 October 2026: 02:30 happens twice; only the first (CEST, 00:30 UTC) counts.
        {"repeated hour, first occurrence", daily230, utc(2026, 10, 24, 12, 0), utc(2026, 10, 25, 0, 30)},
        {"repeated hour fires once", daily230, utc(2026, 10, 25, 0, 30), utc(2026, 10, 26, 1, 30)},
        {"weekday", mondays9, utc(2026, 1, 14, 9, 0), utc(2026, 1, 19, 8, 0)},
        {"months without the day are skipped", the31st, utc(2026, 4, 1, 0, 0), utc(2026, 5, 31, 6, 0)},
        {"a one-shot in the past never matches", pastOneShot, utc(2026, 1, 1, 0, 0), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.components.nextDate(c.after, kBerlin), c.expected) << c.name;
    }
}

TEST(DateComponents, RoundTripsThroughJson) {
    DateComponents components;
    components.weekday = 2;
    components.hour = 18;
    // A minute of 0 must come back as 0, not as an unset field.
    components.minute = 0;
    EXPECT_EQ(DateComponents::fromJson(components.toJson()), components);
    // 08:05 UTC is 09:05 in Berlin in December. Only day and hour are asked for, so the 5 minutes
    // are left out.
    EXPECT_EQ(
        DateComponents::of(utc(2026, 12, 15, 8, 5), kBerlin, DateComponents::Day | DateComponents::Hour),
        (DateComponents{std::nullopt, std::nullopt, 15, std::nullopt, 9, std::nullopt}));
}

} // namespace
