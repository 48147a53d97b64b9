#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// The recording dot of the notch: a circle that swells and brightens once
// every 1.2 s. `seconds` is the time into the pulse (the view animates it);
// with reduced motion the dot stays at full size and strength.
class NotchPulseDot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(qreal seconds READ seconds WRITE setSeconds NOTIFY changed)

public:
    static constexpr qreal kPeriod = 1.2;

    explicit NotchPulseDot(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    qreal seconds() const { return m_seconds; }
    void setSeconds(qreal seconds);

    // The pulse at `seconds`: 1 at the start of each period, 0 halfway.
    static qreal strength(qreal seconds, bool reduceMotion);
    static qreal scaleAt(qreal strength) { return 0.7 + 0.3 * strength; }
    static qreal opacityAt(qreal strength) { return 0.45 + 0.55 * strength; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor m_color = Qt::white;
    bool m_reduceMotion = false;
    qreal m_seconds = 0;
};
