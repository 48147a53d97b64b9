/*
 * Checks how the theme picks light or dark and passes changes on. A theme is built from in-memory
 * defaults, a fake desktop source and a function that reports the palette; the tests change these
 * inputs and read back the theme, its colours and its signals. Reduced motion takes a similar path
 * from its own source to registered followers. The last test checks the colour values of each
 * scheme without a theme.
 */
#include "platform/ui/Theme.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/FakeReducedMotionSource.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Scheme = std::optional<DesktopColorScheme>;

// One row of inputs with the expected result last. An invalid stored value means nothing is
// stored, and an empty desktop means no answer from a portal.
struct Resolution {
    QVariant stored;
    Scheme desktop;
    bool paletteDark;
    bool dark;
};

} // namespace

TEST(Theme, ResolvesStoredAppearanceThenDesktopThenPalette) {
    const QVariant light(QStringLiteral("light")), dark(QStringLiteral("dark")),
        system(QStringLiteral("system")), none;
    // Where the stored value or the desktop decides, the palette is set to the opposite of the
    // expected result, so using the wrong input shows up. "Dark" with a capital is not a known
    // value: it counts as system, the desktop prefers light, and the result is false despite the
    // dark palette.
    const Resolution cases[] = {
        // An explicit choice wins over the desktop and the palette.
        {light, DesktopColorScheme::PreferDark, true, false},
        {dark, DesktopColorScheme::PreferLight, false, true},
        // System (or anything unknown, or absent, or not text): the desktop decides...
        {system, DesktopColorScheme::PreferDark, false, true},
        {system, DesktopColorScheme::PreferLight, true, false},
        {none, DesktopColorScheme::PreferDark, false, true},
        {QVariant(QStringLiteral("Dark")), DesktopColorScheme::PreferLight, true, false},
        {QVariant(qint64(2)), DesktopColorScheme::PreferDark, false, true},
        // ...and without a preference (or no portal) the palette's lightness.
        {system, DesktopColorScheme::NoPreference, true, true},
        {system, DesktopColorScheme::NoPreference, false, false},
        {none, std::nullopt, true, true},
        {none, std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        MemoryDefaults defaults;
        // An invalid value is not written, so those rows test a key that is really absent.
        if (c.stored.isValid()) {
            defaults.set(Theme::appearanceKey, c.stored);
        }
        FakeColorSchemeSource desktop(c.desktop);
        // The theme is declared after the defaults and the desktop it points to, so it is
        // destroyed before them.
        Theme theme(&defaults, &desktop, [&c] { return c.paletteDark; });
        EXPECT_EQ(theme.dark(), c.dark) << c.stored.toString().toStdString() << " desktop "
                                        << (c.desktop ? int(*c.desktop) : -1) << " palette " << c.paletteDark;
        EXPECT_EQ(theme.colors()->dark(), c.dark);
    }
}

TEST(Theme, FollowsStoredValueDesktopAndPaletteChanges) {
    MemoryDefaults defaults;
    FakeColorSchemeSource desktop(DesktopColorScheme::PreferLight);
    // Captured by reference, so the theme sees the variable's value at the time it asks.
    bool paletteDark = false;
    Theme theme(&defaults, &desktop, [&paletteDark] { return paletteDark; });
    QSignalSpy darkSpy(&theme, &Theme::darkChanged);
    QSignalSpy colorsSpy(theme.colors(), &ThemeColors::darkChanged);
    ASSERT_FALSE(theme.dark());

    desktop.set(DesktopColorScheme::PreferDark);
    EXPECT_TRUE(theme.dark());
    defaults.set(Theme::appearanceKey, QStringLiteral("light"));
    EXPECT_FALSE(theme.dark());
    EXPECT_EQ(theme.appearance(), Theme::Appearance::Light);
    defaults.set(QStringLiteral("mac.other"), QStringLiteral("dark")); // other keys are ignored
    EXPECT_FALSE(theme.dark());
    // With the stored choice gone, the desktop's PreferDark from above counts again, so the theme
    // turns dark.
    defaults.remove(Theme::appearanceKey);
    EXPECT_TRUE(theme.dark());
    desktop.set(DesktopColorScheme::NoPreference);
    paletteDark = false;
    // The palette is reached through a plain function, which can't announce a change, so refresh()
    // is the way to have it asked again.
    theme.refresh();
    EXPECT_FALSE(theme.dark());
    // Four flips: dark from the desktop, light from the stored value, dark after its removal,
    // light from the palette. The unrelated key and a repeated result must add none.
    EXPECT_EQ(darkSpy.count(), 4);
    EXPECT_EQ(colorsSpy.count(), 4);
}

TEST(Theme, CarriesTheDesktopsReducedMotionToItsFollowers) {
    MemoryDefaults defaults;
    // The desktop source may be null, and the motion source is optional and set later.
    Theme theme(&defaults, nullptr, [] { return false; });
    EXPECT_FALSE(theme.reduceMotion()) << "no source: never reduced";
    FakeReducedMotionSource desktop(std::nullopt);
    theme.setMotionSource(&desktop);
    EXPECT_FALSE(theme.reduceMotion()) << "nothing known yet";

    QList<bool> applied;
    {
        QObject follower;
        // The callback gets the current value at once and then each change, for as long as the
        // follower object lives. The list it fills is declared outside the block, so it outlives
        // the follower.
        theme.followReduceMotion(&follower, [&applied](bool reduce) { applied.append(reduce); });
        EXPECT_EQ(applied, QList<bool>{false}) << "told at once";
        QSignalSpy changed(&theme, &Theme::reduceMotionChanged);
        desktop.set(true);
        // Repeating a value is not a change, so the three calls give two signals, and the
        // follower's list holds the first value plus two.
        desktop.set(true);
        desktop.set(false);
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(applied, (QList<bool>{false, true, false}));
    }
    // The follower is destroyed by now. The theme itself must still take the new value, while the
    // list stays at three.
    desktop.set(true);
    EXPECT_TRUE(theme.reduceMotion());
    EXPECT_EQ(applied.size(), 3) << "a follower that is gone hears nothing";
}

TEST(ThemeColors, AccentAndTintFollowTheirOwnScheme) {
    const ThemeColors light(false, nullptr), dark(true, nullptr);
    // Compared exactly, so a change to either accent has to be made here too.
    EXPECT_EQ(light.accent(), QColor::fromRgbF(0.118f, 0.227f, 0.541f));
    EXPECT_EQ(dark.accent(), QColor::fromRgbF(0.231f, 0.51f, 0.965f));
    // The tolerance leaves room for rounding: 0.08 in 8 bits is 20/255, about 0.078.
    EXPECT_NEAR(light.tint().alphaF(), 0.08, 0.005);
    EXPECT_NEAR(dark.tint().alphaF(), 0.18, 0.005);
    // The tint is the accent at a lower opacity; rgb() leaves the alpha out, so the two must be
    // equal.
    EXPECT_EQ(dark.tint().rgb(), dark.accent().rgb());
    // Glass surfaces: wide/tight shadow and border opacities per scheme.
    EXPECT_NEAR(light.glassShadowWide().alphaF(), 0.14, 0.005);
    EXPECT_NEAR(dark.glassShadowWide().alphaF(), 0.5, 0.005);
    EXPECT_NEAR(light.glassShadowTight().alphaF(), 0.08, 0.005);
    EXPECT_NEAR(dark.glassShadowTight().alphaF(), 0.35, 0.005);
    EXPECT_NEAR(light.glassBorder().alphaF(), 0.08, 0.005);
    EXPECT_NEAR(dark.glassBorder().alphaF(), 0.12, 0.005);
    EXPECT_EQ(light.card(), QColor(Qt::white));
    EXPECT_EQ(dark.card(), QColor::fromRgbF(0.105f, 0.12f, 0.15f));
}
