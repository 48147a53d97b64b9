/*
 * Paints a sine wave as a polyline whose number of points follows the item's width.
 */
#include "meetings/InkGlyph.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

InkGlyph::InkGlyph(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

int InkGlyph::segmentCount(qreal width) {
    // NaN, infinite, zero and negative widths end at the minimum of 2, and the cap keeps the
    // conversion to int in range. A width of 10.4 gives 20 segments.
    const int n = std::isfinite(width) && width > 0 ? int(std::min(2 * width, 1e6)) : 0;
    return n < 3 ? 2 : n;
}

QPainterPath InkGlyph::path(const QRectF &rect) {
    const int n = segmentCount(rect.width());
    QPainterPath wave;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        // Item y grows downwards, so the sine is subtracted: in a rect from 0 to 20, t = 1/8 gives
        // y = 0, the top.
        const QPointF point(rect.left() + t * rect.width(),
                            rect.center().y() - 0.5 * rect.height() * std::sin(4 * std::numbers::pi * t));
        if (i == 0) {
            wave.moveTo(point);
        } else {
            wave.lineTo(point);
        }
    }
    return wave;
}

void InkGlyph::setColor(const QColor &color) {
    if (m_color != color) {
        m_color = color;
        Q_EMIT colorChanged();
        update();
    }
}

void InkGlyph::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path(QRectF(0, 0, width(), height())));
}
