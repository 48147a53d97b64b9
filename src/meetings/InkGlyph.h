#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>

// The wave glyph of the meeting cards: two full periods of a sine wave across
// the item, half its height in amplitude, rising towards the top first,
// stroked 1.6 wide with round caps.
class InkGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(InkGlyph)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit InkGlyph(QQuickItem *parent = nullptr);

    // Line segments drawn across a width: twice the width (whole), at least 2.
    static int segmentCount(qreal width);
    // The open path through segmentCount + 1 points of the wave in `rect`.
    static QPainterPath path(const QRectF &rect);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color = Qt::white;
};
