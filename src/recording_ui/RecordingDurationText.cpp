/*
 * Formats a length in seconds as clock text, dropping fractions: 3725.9 becomes 3725, which gives
 * 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "01:02:05".
 */
#include "recording_ui/RecordingDurationText.h"

#include <cmath>
#include <limits>

QString recordingDurationText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    // Whole seconds beyond 64 bits are shown at the largest count that fits.
    constexpr double largest = 9.2e18;
    // The limit lies just below the qint64 maximum of about 9.22e18, as converting a larger double
    // would be undefined.
    const qint64 whole = seconds >= largest ? qint64(largest) : qint64(std::trunc(seconds));
    const qint64 hours = whole / 3600;
    const qint64 minutes = (whole / 60) % 60;
    const qint64 rest = whole % 60;
    const auto two = [](qint64 value) {
        // Two is a minimum width, so 100 hours keep all three digits.
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (whole >= 3600) {
        return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
    }
    return two(whole / 60) + QLatin1Char(':') + two(rest);
}
