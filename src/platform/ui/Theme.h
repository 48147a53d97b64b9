#pragma once

#include "ColorSchemeSource.h"
#include "ReducedMotionSource.h"
#include "ThemeColors.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <optional>

class Defaults;
class QPalette;
class QWidget;

// The app's light or dark appearance and the kit's shared sizes. The stored
// "mac.appearance" ("light", "dark", anything else: system) decides; for
// system the desktop's colour-scheme preference decides, and without one the
// lightness of the application palette. It also carries the desktop's wish
// for less motion (`reduceMotion`, false while unknown), which QML binds and
// C++ parts follow with followReduceMotion(). Reachable from QML as the
// `Theme` singleton; C++ installs the app's instance with setShared() before
// QML starts.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Appearance appearance READ appearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(ThemeColors *colors READ colors CONSTANT)
    Q_PROPERTY(ThemeColors *lightColors READ lightColors CONSTANT)
    Q_PROPERTY(ThemeColors *darkColors READ darkColors CONSTANT)
    // Text styles, in pixels (one pixel per point).
    Q_PROPERTY(int largeTitle MEMBER m_largeTitle CONSTANT)
    Q_PROPERTY(int title MEMBER m_title CONSTANT)
    Q_PROPERTY(int title2 MEMBER m_title2 CONSTANT)
    Q_PROPERTY(int title3 MEMBER m_title3 CONSTANT)
    Q_PROPERTY(int headline MEMBER m_body CONSTANT)
    Q_PROPERTY(int body MEMBER m_body CONSTANT)
    Q_PROPERTY(int callout MEMBER m_callout CONSTANT)
    Q_PROPERTY(int subheadline MEMBER m_subheadline CONSTANT)
    Q_PROPERTY(int footnote MEMBER m_caption CONSTANT)
    Q_PROPERTY(int caption MEMBER m_caption CONSTANT)
    // Hover changes of buttons ease out over this many milliseconds.
    Q_PROPERTY(int hoverDuration MEMBER m_hoverDuration CONSTANT)

public:
    enum class Appearance { System, Light, Dark };
    Q_ENUM(Appearance)

    static inline const QString appearanceKey = QStringLiteral("mac.appearance");

    // `paletteIsDark` answers whether the application palette is dark; absent: read QGuiApplication's.
    Theme(Defaults *defaults, ColorSchemeSource *desktop, std::function<bool()> paletteIsDark = {},
          QObject *parent = nullptr);

    static Appearance appearanceFrom(const QVariant &stored);
    static bool resolveDark(Appearance appearance, std::optional<DesktopColorScheme> desktop,
                            bool paletteDark);
    static bool applicationPaletteIsDark();

    // The instance QML's `Theme` hands out. Without setShared() a default one
    // over the user's defaults file and the desktop portal is made on first use.
    static Theme *shared();
    static void setShared(Theme *theme);
    static Theme *create(QQmlEngine *, QJSEngine *);

    Appearance appearance() const { return m_appearance; }
    bool dark() const { return m_dark; }
    ThemeColors *colors() const { return m_colors; }
    ThemeColors *lightColors() const { return m_light; }
    ThemeColors *darkColors() const { return m_darkColors; }

    // Re-reads the stored appearance, the desktop and the palette.
    void refresh();

    // The current scheme's colours as a widget palette, for the desktop menus
    // (QMenu) the app draws itself; they do not follow the QML colours otherwise.
    QPalette palette() const;
    // Gives `widget` that palette now and at every change of scheme, while it lives.
    void paletteFollows(QWidget *widget);

    bool reduceMotion() const { return m_reduceMotion; }
    // Where the desktop's reduced-motion preference is read (none: never reduced).
    void setMotionSource(ReducedMotionSource *source);
    // Calls apply(reduceMotion()) now and after each change, while `context` lives.
    void followReduceMotion(QObject *context, std::function<void(bool reduce)> apply);

Q_SIGNALS:
    void appearanceChanged();
    void darkChanged();
    void reduceMotionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<Defaults> m_defaults;
    QPointer<ColorSchemeSource> m_desktop;
    QPointer<ReducedMotionSource> m_motion;
    bool m_reduceMotion = false;
    std::function<bool()> m_paletteIsDark;
    Appearance m_appearance = Appearance::System;
    bool m_dark = false;
    ThemeColors *m_colors;
    ThemeColors *m_light;
    ThemeColors *m_darkColors;

    int m_largeTitle = 26;
    int m_title = 22;
    int m_title2 = 17;
    int m_title3 = 15;
    int m_body = 13;
    int m_callout = 12;
    int m_subheadline = 11;
    int m_caption = 10;
    int m_hoverDuration = 120;
};
