#pragma once

#include "dictation_ui/DictationOverlayState.h"

#include <QFont>
#include <QSizeF>
#include <QString>

// Content sizes of the pill and the notch for a session state, measured with
// the fonts the views draw with. Sizes are logical pixels.
class DictationOverlaySizing {
public:
    // The pill's 11 px medium text.
    static const QFont &pillFont();
    // The notch's 13 px medium titles, 12 px regular messages and 11 px medium keycap.
    static const QFont &notchTitleFont();
    static const QFont &notchMessageFont();
    static const QFont &notchKeycapFont();

    // One-line width: the text's bounding width rounded up, plus 2.
    static double lineWidth(const QString &text, const QFont &font);
    // Ascent + descent + leading, rounded up.
    static double lineHeight(const QFont &font);
    // Height of the text wrapped at `width`, rounded up.
    static double wrappedHeight(const QString &text, const QFont &font, double width);

    // The pill's content without the window margin.
    static QSizeF pillContentSize(const DictationOverlayState &state, bool hovering);
    // 16 around a prompt, 6 otherwise.
    static double pillMargin(const DictationOverlayState &state);
    // The notch shape for a housing of `housing` size.
    static QSizeF notchContentSize(const DictationOverlayState &state, bool hovering, bool peeking,
                                   QSizeF housing);
};
