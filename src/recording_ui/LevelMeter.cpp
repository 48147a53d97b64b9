/*
 * Draws audio levels as a centred row of rounded bars. Setters store a value, notify and schedule
 * a repaint; paint() gets its geometry from bars(), which needs no item or painter.
 */
#include "recording_ui/LevelMeter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

LevelMeter::LevelMeter(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void LevelMeter::setLevels(const QList<float> &levels) {
    // Equal values stop here, sparing a repaint and ending binding loops.
    if (m_levels == levels) {
        return;
    }
    m_levels = levels;
    Q_EMIT levelsChanged();
    update();
}

void LevelMeter::setColor(const QColor &color) {
    if (m_color == color) {
        return;
    }
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void LevelMeter::setBarOpacity(double opacity) {
    if (m_barOpacity == opacity) {
        return;
    }
    m_barOpacity = opacity;
    Q_EMIT barOpacityChanged();
    update();
}

QList<QRectF> LevelMeter::bars(const QList<float> &levels, QSizeF size) {
    QList<QRectF> rects;
    const qsizetype count = levels.size();
    if (count == 0 || size.isEmpty()) {
        return rects;
    }
    constexpr double spacing = 3;
    double width = (size.width() - spacing * double(count - 1)) / double(count);
    // Too many levels for the space: 50 in a width of 100 give (100 - 147) / 50, below zero, so
    // bars become 1 wide and the 197 wide row starts at -48.5.
    if (!(width > 1)) {
        width = 1;
    }
    // The row is centred when the bars were raised to the minimum width.
    const double rowWidth = width * double(count) + spacing * double(count - 1);
    double x = (size.width() - rowWidth) / 2;
    for (const float level : levels) {
        const double value = std::isfinite(level) ? std::clamp(double(level), 0.0, 1.0) : 0.0;
        // At height 40, level 0.5 gives 20 and silence 3; the outer min keeps bars inside meters
        // lower than 3.
        const double height = std::min(size.height(), std::max(size.height() * value, 3.0));
        rects.append(QRectF(x, (size.height() - height) / 2, width, height));
        x += width + spacing;
    }
    return rects;
}

void LevelMeter::paint(QPainter *painter) {
    QColor fill = m_color;
    fill.setAlphaF(float(std::clamp(m_barOpacity, 0.0, 1.0) * m_color.alphaF()));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    for (const QRectF &bar : bars(m_levels, size())) {
        const double radius = std::min(bar.width(), bar.height()) / 2;
        painter->drawRoundedRect(bar, radius, radius);
    }
}
