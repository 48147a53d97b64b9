#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The recorder's level meter as one painted item: one rounded bar per level,
// spaced 3 apart across the width, each max(height × level, 3) high and
// centred vertically, in `color` at `barOpacity`.
class LevelMeter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<float> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double barOpacity READ barOpacity WRITE setBarOpacity NOTIFY barOpacityChanged)
public:
    explicit LevelMeter(QQuickItem *parent = nullptr);

    const QList<float> &levels() const { return m_levels; }
    void setLevels(const QList<float> &levels);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double barOpacity() const { return m_barOpacity; }
    void setBarOpacity(double opacity);

    // The bar rectangles for `levels` in a meter of `size`.
    static QList<QRectF> bars(const QList<float> &levels, QSizeF size);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void levelsChanged();
    void colorChanged();
    void barOpacityChanged();

private:
    QList<float> m_levels;
    QColor m_color;
    double m_barOpacity = 0.7;
};
