/*
 * Builds the notch silhouette as one closed path and fills it with a single colour. The property
 * setters request a repaint only on a real change, and paint() passes the item's bounds, shoulder
 * and radius to the static outline(), which depends on nothing but its arguments.
 */
#include "NotchShape.h"

#include <QPainter>
#include <algorithm>

NotchShape::NotchShape(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void NotchShape::setRadius(qreal radius) {
    if (m_radius != radius) {
        m_radius = radius;
        Q_EMIT shapeChanged();
        update();
    }
}

void NotchShape::setShoulder(qreal shoulder) {
    if (m_shoulder != shoulder) {
        m_shoulder = shoulder;
        Q_EMIT shapeChanged();
        update();
    }
}

void NotchShape::setColor(const QColor &color) {
    if (m_color != color) {
        m_color = color;
        Q_EMIT shapeChanged();
        update();
    }
}

QPainterPath NotchShape::outline(const QRectF &rect, qreal shoulder, qreal radius) {
    // The shoulder is limited first because the radius gets only the space it leaves. A 200 by 32
    // rect keeps shoulder 6 and radius 10; a 20 by 4 rect cuts the shoulder to 4, which leaves a
    // radius of 0.
    const qreal s = std::clamp<qreal>(shoulder, 0, std::min(rect.width() / 4, rect.height()));
    const qreal r = std::clamp<qreal>(radius, 0, std::min((rect.width() - 2 * s) / 2, rect.height() - s));
    const qreal left = rect.left() + s;
    const qreal right = rect.right() - s;
    QPainterPath path;
    path.moveTo(rect.topLeft());
    // Left shoulder: curves from the top edge down into the side.
    path.quadTo(QPointF(left, rect.top()), QPointF(left, rect.top() + s));
    path.lineTo(left, rect.bottom() - r);
    // With the control point on the square corner, the curve leaves along the side and arrives
    // along the bottom edge without a kink.
    path.quadTo(QPointF(left, rect.bottom()), QPointF(left + r, rect.bottom()));
    path.lineTo(right - r, rect.bottom());
    path.quadTo(QPointF(right, rect.bottom()), QPointF(right, rect.bottom() - r));
    path.lineTo(right, rect.top() + s);
    path.quadTo(QPointF(right, rect.top()), rect.topRight());
    path.closeSubpath();
    return path;
}

void NotchShape::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outline(boundingRect(), m_shoulder, m_radius), m_color);
}
