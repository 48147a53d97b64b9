#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>

// The notch outline: hangs from the top edge, flares out into the top edge
// with concave shoulders and rounds its bottom corners. Painted filled.
class NotchShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal shoulder READ shoulder WRITE setShoulder NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)

public:
    explicit NotchShape(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal shoulder() const { return m_shoulder; }
    void setShoulder(qreal shoulder);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    static QPainterPath outline(const QRectF &rect, qreal shoulder, qreal radius);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void shapeChanged();

private:
    qreal m_radius = 10;
    qreal m_shoulder = 6;
    QColor m_color = Qt::black;
};
