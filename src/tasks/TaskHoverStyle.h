#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// The card look of task rows and day cells: a base fill, a gradient and an
// accent border while highlighted (hovered or selected), a shadow that lifts
// and a slight scale-up while hovered. The view sets the four inputs and
// binds to the rest.
class TaskHoverStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY changed)
    Q_PROPERTY(QColor baseColor READ baseColor NOTIFY changed)
    Q_PROPERTY(QColor gradientStart READ gradientStart NOTIFY changed)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY changed)
    Q_PROPERTY(double shadowRadius READ shadowRadius NOTIFY changed)
    Q_PROPERTY(double shadowOffsetY READ shadowOffsetY NOTIFY changed)
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(int animationDuration READ animationDuration NOTIFY changed)
public:
    using QObject::QObject;

    bool selected() const { return m_selected; }
    void setSelected(bool value);
    bool hovering() const { return m_hovering; }
    void setHovering(bool value);
    bool dark() const { return m_dark; }
    void setDark(bool value);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value);

    bool highlighted() const { return m_hovering || m_selected; }
    QColor baseColor() const;
    // Transparent while not highlighted.
    QColor gradientStart() const;
    QColor gradientEnd() const;
    QColor borderColor() const;
    QColor shadowColor() const;
    double shadowRadius() const { return m_hovering ? 12 : 3; }
    double shadowOffsetY() const { return m_hovering ? 5 : 1; }
    double scale() const { return m_hovering && !m_reduceMotion ? 1.004 : 1.0; }
    // Milliseconds of the ease-out when the pointer enters or leaves.
    int animationDuration() const { return m_reduceMotion ? 0 : 180; }

Q_SIGNALS:
    void changed();

private:
    QColor accentAt(double opacity) const;
    void set(bool &field, bool value);

    bool m_selected = false;
    bool m_hovering = false;
    bool m_dark = false;
    bool m_reduceMotion = false;
};
