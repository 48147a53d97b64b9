/*
 * Settles light or dark from the stored appearance, the desktop's preference and the application
 * palette, in that order of weight. A change reported by any of them leads to refresh(), which
 * reads all three again and signals only what differs. The set behind colors() is one object
 * recoloured in place, so holders of the pointer need not fetch it again. Reduced motion takes its
 * own path, from the source given to setMotionSource() to the callbacks of followReduceMotion().
 * The app-wide instance sits in a single slot, filled by setShared() or on first use by shared().
 */
#include "Theme.h"

#include "PortalColorSchemeSource.h"
#include "PortalReducedMotionSource.h"
#include "platform/defaults/Defaults.h"
#include "platform/defaults/JsonFileDefaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace {
// The QPointer clears itself when the theme is destroyed, so a later shared() makes a new one
// instead of returning a dangling pointer.
QPointer<Theme> &sharedSlot() {
    static QPointer<Theme> theme;
    return theme;
}
} // namespace

// Takes no ownership of `defaults` or `desktop`; both may be null and are held in QPointers, so
// either may also go away first.
Theme::Theme(Defaults *defaults, ColorSchemeSource *desktop, std::function<bool()> paletteIsDark,
             QObject *parent)
    : QObject(parent), m_defaults(defaults), m_desktop(desktop),
      m_paletteIsDark(paletteIsDark ? std::move(paletteIsDark) : &Theme::applicationPaletteIsDark),
      m_colors(new ThemeColors(false, this)), m_light(new ThemeColors(false, this)),
      m_darkColors(new ThemeColors(true, this)) {
    if (m_defaults) {
        connect(m_defaults, &Defaults::changed, this, [this](const QString &key) {
            if (key == appearanceKey) {
                refresh();
            }
        });
    }
    if (m_desktop) {
        connect(m_desktop, &ColorSchemeSource::changed, this, &Theme::refresh);
    }
    // ApplicationPaletteChange is delivered to the application object, so the filter has to sit
    // there.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Starts from System and light, the defaults of the members and of m_colors, so only
    // differences from these are applied.
    refresh();
}

Theme::Appearance Theme::appearanceFrom(const QVariant &stored) {
    // Only a real string counts. A stored number or bool, which toString() would convert, becomes
    // empty text and ends as System; so does "Dark", as the comparison is case-sensitive.
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (text == QLatin1String("light")) {
        return Appearance::Light;
    }
    if (text == QLatin1String("dark")) {
        return Appearance::Dark;
    }
    return Appearance::System;
}

bool Theme::resolveDark(Appearance appearance, std::optional<DesktopColorScheme> desktop, bool paletteDark) {
    switch (appearance) {
    case Appearance::Light:
        return false;
    case Appearance::Dark:
        return true;
    case Appearance::System:
        break;
    }
    // An empty optional equals neither value, so an unknown preference falls through to the
    // palette. With System, PreferLight and a dark palette the answer is light.
    if (desktop == DesktopColorScheme::PreferDark) {
        return true;
    }
    if (desktop == DesktopColorScheme::PreferLight) {
        return false;
    }
    return paletteDark;
}

bool Theme::applicationPaletteIsDark() {
    // QGuiApplication::palette() needs a GUI application; without one the answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        return false;
    }
    const QPalette palette = QGuiApplication::palette();
    // Dark means the window background is darker than its text; equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void Theme::refresh() {
    const Appearance appearance = appearanceFrom(m_defaults ? m_defaults->value(appearanceKey) : QVariant());
    const auto desktop = m_desktop ? m_desktop->current() : std::nullopt;
    const bool dark = resolveDark(appearance, desktop, m_paletteIsDark());
    // The two signals are independent: going from System to Dark on a desktop that is already dark
    // emits appearanceChanged() alone.
    if (appearance != m_appearance) {
        m_appearance = appearance;
        Q_EMIT appearanceChanged();
    }
    // The colours switch before darkChanged() goes out, because handlers such as the one in
    // paletteFollows() build their palette from m_colors.
    m_colors->setDark(dark);
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT darkChanged();
    }
}

QPalette Theme::palette() const {
    const ThemeColors &c = *m_colors;
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Disabled text is the same ink at lower opacity: 0.25 instead of 0.85 in dark.
        const QColor text = disabled ? c.tertiary() : c.primary();
        palette.setColor(group, QPalette::Window, c.background());
        palette.setColor(group, QPalette::Base, c.background());
        palette.setColor(group, QPalette::AlternateBase, c.card());
        palette.setColor(group, QPalette::Button, c.card());
        palette.setColor(group, QPalette::ToolTipBase, c.card());
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, c.tertiary());
        palette.setColor(group, QPalette::Highlight, c.accent());
        palette.setColor(group, QPalette::HighlightedText, c.onAccent());
        // The factors are percentages: lighter(130) multiplies the colour's brightness by 1.3,
        // darker(150) divides it by 1.5.
        palette.setColor(group, QPalette::Light, c.background().lighter(130));
        palette.setColor(group, QPalette::Midlight, c.background().lighter(115));
        palette.setColor(group, QPalette::Mid, c.separator());
        palette.setColor(group, QPalette::Dark, c.background().darker(150));
        palette.setColor(group, QPalette::Shadow, c.glassShadowTight());
    }
    return palette;
}

void Theme::paletteFollows(QWidget *widget) {
    widget->setPalette(palette());
    // With the widget as context the connection ends when it is destroyed, so the captured pointer
    // is not used after that.
    connect(this, &Theme::darkChanged, widget, [this, widget] { widget->setPalette(palette()); });
}

void Theme::setMotionSource(ReducedMotionSource *source) {
    if (m_motion) {
        // Without this a replaced source that lives on would still trigger reads.
        disconnect(m_motion, nullptr, this, nullptr);
    }
    m_motion = source;
    const auto read = [this] {
        // No source and an unknown preference both count as false.
        const bool reduce = m_motion && m_motion->reduceMotion().value_or(false);
        if (reduce != m_reduceMotion) {
            m_reduceMotion = reduce;
            Q_EMIT reduceMotionChanged();
        }
    };
    if (m_motion) {
        connect(m_motion, &ReducedMotionSource::changed, this, read);
    }
    // Reads at once, so swapping sources signals only if the resulting value differs.
    read();
}

void Theme::followReduceMotion(QObject *context, std::function<void(bool reduce)> apply) {
    // Called directly first, since the signal reports only later changes; `apply` is moved into
    // the connection afterwards.
    apply(m_reduceMotion);
    connect(this, &Theme::reduceMotionChanged, context,
            [this, apply = std::move(apply)] { apply(m_reduceMotion); });
}

bool Theme::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        // The event is only observed: it goes on to the base class and is not swallowed.
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

Theme *Theme::shared() {
    QPointer<Theme> &slot = sharedSlot();
    if (!slot) {
        // The app's one defaults store, so an appearance saved anywhere shows at once.
        auto *desktop = new PortalColorSchemeSource();
        // The theme's constructor takes the source, so the source is made first and gets its
        // parent afterwards. The theme itself belongs to the application object, and the empty
        // function selects applicationPaletteIsDark().
        slot = new Theme(&JsonFileDefaults::standard(), desktop, {}, QCoreApplication::instance());
        desktop->setParent(slot);
        slot->setMotionSource(new PortalReducedMotionSource(QDBusConnection::sessionBus(), slot));
    }
    return slot;
}

// Only repoints the slot: the earlier theme is not deleted, and the caller keeps ownership of the
// new one.
void Theme::setShared(Theme *theme) {
    sharedSlot() = theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *) {
    Theme *theme = shared();
    // The engine would otherwise own the singleton and delete it, though C++ code shares the same
    // instance.
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}
