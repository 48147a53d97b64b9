/*
 * Checks how recordingDurationText() turns seconds into a clock text, from fractions to values
 * that are negative, huge or not finite.
 */
#include "recording_ui/RecordingDurationText.h"

#include <gtest/gtest.h>
#include <limits>

TEST(RecordingDurationText, ReadsMinutesBelowAnHourAndUnwrappedHoursAbove) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut, so 3599.99 stays at 59:59. 360000 / 3600 gives 100 hours, which are not
    // wrapped into days.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "00:00"},       {59.9, "00:59"},    {75, "01:15"},      {3599, "59:59"},       {3599.99, "59:59"},
        {3600, "01:00:00"}, {3661, "01:01:01"}, {3725, "01:02:05"}, {360000, "100:00:00"}, {-5, "00:00"},
        {-0.5, "00:00"},    {nan, "00:00"},     {inf, "00:00"},     {-inf, "00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(recordingDurationText(c.seconds).toStdString(), c.text) << c.seconds;
    }
    // Past 64 bits of seconds the text stays well formed.
    EXPECT_EQ(recordingDurationText(1e300).count(QLatin1Char(':')), 2);
}
