#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// The colours of one appearance. Theme.colors follows the app's appearance; a
// panel that forces its own scheme makes `ThemeColors { dark: true }` and its
// parts use that, so the accent follows each view's own scheme.
class ThemeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY darkChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY darkChanged)
    Q_PROPERTY(QColor quaternary READ quaternary NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor card READ card NOTIFY darkChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY darkChanged)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY darkChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY darkChanged)
    Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY darkChanged)
    Q_PROPERTY(QColor glassFill READ glassFill NOTIFY darkChanged)
    Q_PROPERTY(QColor glassBorder READ glassBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor glassShadowWide READ glassShadowWide NOTIFY darkChanged)
    Q_PROPERTY(QColor glassShadowTight READ glassShadowTight NOTIFY darkChanged)

public:
    static const QColor accentBlueOnLight;
    static const QColor accentBlueOnDark;

    explicit ThemeColors(QObject *parent = nullptr);
    ThemeColors(bool dark, QObject *parent);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QColor accent() const { return m_dark ? accentBlueOnDark : accentBlueOnLight; }
    // The accent at 0.18 opacity in dark, 0.08 in light: the fill of notices.
    QColor tint() const { return accentAt(m_dark ? 0.18 : 0.08); }
    // Text styles: label colours at falling strength.
    QColor primary() const { return inkAt(0.85); }
    QColor secondary() const { return inkAt(m_dark ? 0.55 : 0.5); }
    QColor tertiary() const { return inkAt(m_dark ? 0.25 : 0.26); }
    QColor quaternary() const { return inkAt(0.1); }
    QColor background() const;
    QColor card() const;
    QColor separator() const { return inkAt(0.1); }
    QColor destructive() const;
    // The system orange and green.
    QColor warning() const;
    QColor success() const;
    // Text and symbols on an accent fill.
    QColor onAccent() const { return QColor(Qt::white); }
    // The translucent fill standing in for the regular material of floating surfaces.
    QColor glassFill() const;
    QColor glassBorder() const { return inkAt(m_dark ? 0.12 : 0.08); }
    // Black for the wide (radius 16, y 8) and tight (radius 1.5, y 1) glass shadows.
    QColor glassShadowWide() const { return blackAt(m_dark ? 0.5 : 0.14); }
    QColor glassShadowTight() const { return blackAt(m_dark ? 0.35 : 0.08); }

    // The primary (foreground) ink, black in light and white in dark, at `opacity`:
    // the fills of hover and press feedback.
    Q_INVOKABLE QColor inkAt(double opacity) const;
    Q_INVOKABLE QColor accentAt(double opacity) const;
    Q_INVOKABLE QColor blackAt(double opacity) const;

Q_SIGNALS:
    void darkChanged();

private:
    bool m_dark = false;
};
