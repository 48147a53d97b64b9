#pragma once

#include "services/L10n.h"
#include <QLocale>
#include <QString>

// The numbers the floating player draws: time and speed texts, the played
// fraction and where the scrubber's pointer falls. Every input may be
// non-finite or out of range (lengths and positions come from the media and
// the server); the results are always drawable.
class PlayerTimeTexts {
public:
    // "m:ss" of whole seconds, minutes not wrapped into hours (3725 → "62:05");
    // "0:00" for a value that is not finite, negative values count as 0.
    static QString timeText(double seconds);
    // The rate with zero to two fraction digits in `locale`, then "×" (1.25 → "1.25×").
    static QString rateText(double rate, const QLocale &locale = L10n::displayLocale());
    // The length to show and scale against: the player's when it is a usable
    // length above 0, else the note's stored one when usable, else 0.
    static double shownDuration(double playerDuration, double noteLength);
    // currentTime / duration within 0…1; 0 while there is no usable length.
    static double progress(double currentTime, double duration);
    // The pointer's x over a track `width` wide as a fraction within 0…1.
    static double fractionAt(double x, double width);
    // The centre of the time bubble over the pointer's x, kept `inset` from both ends.
    static double bubbleCentre(double x, double width, double inset = 22);
};
