/*
 * Draws a pulsing dot whose size and opacity both follow one cosine value. It runs no timer: each
 * changed property emits changed() and requests a repaint, and paint() works out the pulse from
 * the current seconds.
 */
#include "NotchPulseDot.h"

#include <QPainter>
#include <cmath>
#include <numbers>

NotchPulseDot::NotchPulseDot(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void NotchPulseDot::setColor(const QColor &color) {
    if (m_color != color) {
        m_color = color;
        Q_EMIT changed();
        update();
    }
}

void NotchPulseDot::setReduceMotion(bool reduce) {
    if (m_reduceMotion != reduce) {
        m_reduceMotion = reduce;
        Q_EMIT changed();
        update();
    }
}

void NotchPulseDot::setSeconds(qreal seconds) {
    if (m_seconds != seconds) {
        m_seconds = seconds;
        Q_EMIT changed();
        update();
    }
}

qreal NotchPulseDot::strength(qreal seconds, bool reduceMotion) {
    // The cosine of an infinite or NaN time is NaN, which would spread into the diameter and
    // alpha.
    if (reduceMotion || !std::isfinite(seconds)) {
        return 1;
    }
    // With a period of 1.2, 0 s gives 1, 0.3 s gives 0.5, 0.6 s gives 0 and 1.2 s gives 1 again.
    return (std::cos(std::numbers::pi * seconds / (kPeriod / 2)) + 1) * 0.5;
}

void NotchPulseDot::paint(QPainter *painter) {
    const qreal t = strength(m_seconds, m_reduceMotion);
    const qreal diameter = std::min(width(), height()) * scaleAt(t);
    QColor fill = m_color;
    // Multiplied into the colour's own alpha, so a translucent colour stays translucent in
    // proportion.
    fill.setAlphaF(fill.alphaF() * opacityAt(t));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(QRectF((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter));
}
