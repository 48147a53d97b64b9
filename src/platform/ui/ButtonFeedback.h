#pragma once

#include <QObject>
#include <QQmlEngine>

// Hover and press feedback of the kit's buttons: how strongly the rounded
// highlight is filled with the primary ink and how opaque the whole button is.
// Icon buttons fill 0.14 pressed / 0.08 hovered; row buttons 0.10 / 0.05;
// a disabled button shows no highlight and is drawn at 0.4.
class ButtonFeedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY changed)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(double fillOpacity READ fillOpacity NOTIFY changed)
    // The fill without the pressed state: hover changes of it are animated, press changes are not.
    Q_PROPERTY(double hoverFillOpacity READ hoverFillOpacity NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)

public:
    enum class Kind { IconButton, RowButton };
    Q_ENUM(Kind)

    explicit ButtonFeedback(QObject *parent = nullptr);

    static double fillOpacityFor(Kind kind, bool enabled, bool pressed, bool hovered);
    static double opacityFor(bool enabled) { return enabled ? 1.0 : 0.4; }

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);

    double fillOpacity() const { return fillOpacityFor(m_kind, m_enabled, m_pressed, m_hovered); }
    double hoverFillOpacity() const { return fillOpacityFor(m_kind, m_enabled, false, m_hovered); }
    double opacity() const { return opacityFor(m_enabled); }

Q_SIGNALS:
    void changed();

private:
    template <typename T> void assign(T &field, T value);

    Kind m_kind = Kind::IconButton;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_hovered = false;
};
