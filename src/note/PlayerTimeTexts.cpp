/*
 * Turns raw player times, rates and pointer positions into values fit to draw, keeping no state
 * between calls. Non-finite input is replaced before the arithmetic, because NaN compares false
 * and would slip through std::clamp. Whether a length is usable is left to
 * NoteAudioPlayer::usableDuration.
 */
#include "note/PlayerTimeTexts.h"

#include "note/NoteAudioPlayer.h"

#include <algorithm>
#include <cmath>

QString PlayerTimeTexts::timeText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    // Beyond any real recording the text stays bounded rather than overflowing.
    seconds = std::min(seconds, 1e12);
    const auto whole = static_cast<long long>(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString PlayerTimeTexts::rateText(double rate, const QLocale &locale) {
    if (!std::isfinite(rate)) {
        rate = 1.0;
    }
    QString number = locale.toString(rate, 'f', 2);
    const QString point = locale.decimalPoint();
    // Zeros may go only after a decimal point: 1.50 becomes 1.5 and 2.00 becomes 2, but a bare 10
    // would turn into 1.
    if (number.contains(point)) {
        while (number.endsWith(locale.zeroDigit())) {
            number.chop(1);
        }
        if (number.endsWith(point)) {
            number.chop(point.size());
        }
    }
    return number + QChar(0x00D7);
}

double PlayerTimeTexts::shownDuration(double playerDuration, double noteLength) {
    const auto player = NoteAudioPlayer::usableDuration(playerDuration);
    if (player && *player > 0) {
        return *player;
    }
    return NoteAudioPlayer::usableDuration(noteLength).value_or(0);
}

double PlayerTimeTexts::progress(double currentTime, double duration) {
    if (!std::isfinite(currentTime) || !std::isfinite(duration) || duration <= 0) {
        return 0;
    }
    return std::clamp(currentTime / duration, 0.0, 1.0);
}

double PlayerTimeTexts::fractionAt(double x, double width) {
    if (!std::isfinite(x) || !std::isfinite(width)) {
        return 0;
    }
    return std::clamp(x / std::max(width, 1.0), 0.0, 1.0);
}

double PlayerTimeTexts::bubbleCentre(double x, double width, double inset) {
    if (!std::isfinite(x) || !std::isfinite(width)) {
        return inset;
    }
    const double w = std::max(width, 1.0);
    // The right limit is applied last, so it wins on a track narrower than two insets: width 30
    // with inset 22 gives 8 for every x.
    return std::min(w - inset, std::max(inset, std::clamp(x, 0.0, w)));
}
