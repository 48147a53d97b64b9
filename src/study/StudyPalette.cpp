/*
 * Answers with the colour for a tone in the light or dark scheme. color() holds the one mapping
 * from tone to colour, and colorAt() scales the alpha of its result. Green, red and amber are the
 * same in both schemes, whereas the accent, the gradient stops and the tertiary tone depend on the
 * dark flag.
 */
#include "study/StudyPalette.h"

#include "platform/ui/ThemeColors.h"

namespace {

// Channels are fractions of 1: 0.133, 0.773, 0.369 is about 34, 197, 94 out of 255.
QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

const QColor &lightBlue() {
    static const QColor colour = rgb(0.45, 0.68, 1.0);
    return colour;
}

} // namespace

QColor StudyPalette::green() {
    static const QColor colour = rgb(0.133, 0.773, 0.369);
    return colour;
}

QColor StudyPalette::red() {
    static const QColor colour = rgb(0.937, 0.267, 0.267);
    return colour;
}

QColor StudyPalette::amber() {
    static const QColor colour = rgb(0.961, 0.62, 0.043);
    return colour;
}

QColor StudyPalette::accent(bool dark) {
    return dark ? ThemeColors::accentBlueOnDark : ThemeColors::accentBlueOnLight;
}

QColor StudyPalette::gradientStart(bool dark) {
    return dark ? ThemeColors::accentBlueOnDark : ThemeColors::accentBlueOnLight;
}

QColor StudyPalette::gradientEnd(bool dark) {
    // The blue that starts the dark gradient is the one that ends the light gradient.
    return dark ? lightBlue() : ThemeColors::accentBlueOnDark;
}

QList<QColor> StudyPalette::confettiColors() {
    return {ThemeColors::accentBlueOnDark, lightBlue(), green(), amber(), ThemeColors::accentBlueOnLight};
}

QColor StudyPalette::color(int tone, bool dark) {
    switch (Tone(tone)) {
    case Accent:
        return accent(dark);
    case Green:
        return green();
    case Red:
        return red();
    case Amber:
        return amber();
    case Tertiary: {
        // tertiary() needs an object of the wanted scheme, unlike the static accent colours, so
        // one is made for this call.
        const ThemeColors colours(dark, nullptr);
        return colours.tertiary();
    }
    case None:
        break;
    }
    return QColor(Qt::transparent);
}

QColor StudyPalette::colorAt(int tone, bool dark, double opacity) {
    QColor colour = color(tone, dark);
    // The opacity multiplies the colour's own alpha instead of replacing it: alpha 0.5 at opacity
    // 0.5 gives 0.25. None already has alpha 0, which scaling would not change.
    if (tone != None) {
        colour.setAlphaF(float(colour.alphaF() * opacity));
    }
    return colour;
}

QVariantList StudyPalette::confettiColorList() const {
    QVariantList out;
    for (const QColor &colour : confettiColors()) {
        out.append(colour);
    }
    return out;
}
