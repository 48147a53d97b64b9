/*
 * Derives every colour on demand from the one flag m_dark, so nothing is cached that could go
 * stale. setDark() is the way to switch scheme, and its single signal makes QML read all the
 * colours again.
 */
#include "ThemeColors.h"

// Channels run from 0 to 1: 0.118, 0.227, 0.541 is about 30, 58, 138 out of 255.
const QColor ThemeColors::accentBlueOnLight = QColor::fromRgbF(0.118f, 0.227f, 0.541f);
const QColor ThemeColors::accentBlueOnDark = QColor::fromRgbF(0.231f, 0.51f, 0.965f);

ThemeColors::ThemeColors(QObject *parent) : QObject(parent) {}

ThemeColors::ThemeColors(bool dark, QObject *parent) : QObject(parent), m_dark(dark) {}

void ThemeColors::setDark(bool dark) {
    // Setting the same value stays silent, which spares the bindings a pointless update.
    if (m_dark == dark) {
        return;
    }
    m_dark = dark;
    Q_EMIT darkChanged();
}

QColor ThemeColors::background() const {
    return m_dark ? QColor::fromRgbF(0.118f, 0.118f, 0.125f) : QColor::fromRgbF(0.961f, 0.961f, 0.965f);
}

QColor ThemeColors::card() const {
    return m_dark ? QColor::fromRgbF(0.105f, 0.12f, 0.15f) : QColor(Qt::white);
}

QColor ThemeColors::destructive() const {
    return m_dark ? QColor::fromRgbF(1.0f, 0.271f, 0.227f) : QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}

QColor ThemeColors::warning() const {
    return m_dark ? QColor::fromRgbF(1.0f, 0.624f, 0.039f) : QColor::fromRgbF(1.0f, 0.584f, 0.0f);
}

QColor ThemeColors::glassFill() const {
    // The last argument is alpha: at 0.88, 12 percent of what lies behind shows through.
    return m_dark ? QColor::fromRgbF(0.165f, 0.165f, 0.18f, 0.88f)
                  : QColor::fromRgbF(0.97f, 0.97f, 0.975f, 0.88f);
}

// Expects an opacity from 0 to 1. inkAt(0.1) is a faint black in light and a faint white in dark.
QColor ThemeColors::inkAt(double opacity) const {
    QColor ink = m_dark ? QColor(Qt::white) : QColor(Qt::black);
    ink.setAlphaF(static_cast<float>(opacity));
    return ink;
}

QColor ThemeColors::accentAt(double opacity) const {
    QColor color = accent();
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Ignores the scheme, unlike inkAt(), so shadows stay black in dark mode too.
QColor ThemeColors::blackAt(double opacity) const {
    QColor color(Qt::black);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor ThemeColors::success() const {
    return m_dark ? QColor::fromRgbF(0.188f, 0.82f, 0.345f) : QColor::fromRgbF(0.204f, 0.78f, 0.349f);
}
