/*
 * Table tests for the rules behind the pill and the notch: their texts, sizes, place on the
 * screens and glow. Static functions take a state or plain values, so a row is just an input and
 * the expected result; the glow tests also go through a DictationOverlayModel, which derives its
 * glow from the state and levels it was given. Where a size depends on text, the expected value is
 * computed from the same font's metrics instead of being a fixed number.
 */
#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationOverlaySizing.h"
#include "dictation_ui/DictationOverlayTexts.h"
#include "dictation_ui/InkLine.h"
#include "dictation_ui/NotchPulseDot.h"
#include "dictation_ui/PillPlacement.h"

#include <QFontMetricsF>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using Phase = DictationOverlayState::Phase;

namespace {

// Starts with the shortcut set up, since an idle state would otherwise read as needing setup; a
// test that wants the other case clears the flag.
DictationOverlayState stateIn(Phase phase) {
    DictationOverlayState state;
    state.phase = phase;
    state.shortcutReady = true;
    return state;
}

// The notch form is fixed at 320 by 90 with a peek form of 140 by 30, and the notch size tests
// count on these numbers. Without withNotch the prompt has no notch form at all.
PillPrompt prompt(QSizeF size, bool notchOnly = false, bool withNotch = false) {
    PillPrompt p;
    p.size = size;
    p.notchOnly = notchOnly;
    if (withNotch) {
        p.notch = NotchPrompt{QSizeF(320, 90), {}, NotchPrompt::Peek{QSizeF(140, 30), {}}, {}};
    }
    return p;
}

} // namespace

TEST(OverlayTextsTest, StatusAndIdleTextsFollowPhaseNetworkAndShortcut) {
    struct Case {
        const char *name;
        Phase phase;
        bool online;
        bool shortcutReady;
        DictationShortcut::Key key;
        QString expected;
    };
    const QString message = QStringLiteral("The server did not answer.");
    // While idle, being offline beats a shortcut that is not set up, and both beat the key hint. A
    // failure shows the state's message even when offline. The Fn and RightOption keys read as
    // Right Ctrl and Right Alt.
    const Case cases[] = {
        {"idle ready", Phase::Idle, true, true, DictationShortcut::Key::Fn, "Hold Right Ctrl"},
        {"idle right option", Phase::Idle, true, true, DictationShortcut::Key::RightOption, "Hold Right Alt"},
        {"idle not set up", Phase::Idle, true, false, DictationShortcut::Key::Fn, "Set up in Settings"},
        {"offline wins", Phase::Idle, false, true, DictationShortcut::Key::Fn,
         "Offline · dictation needs internet"},
        {"offline and not set up", Phase::Idle, false, false, DictationShortcut::Key::Fn,
         "Offline · dictation needs internet"},
        {"arming", Phase::Arming, true, true, DictationShortcut::Key::Fn, "Hold to record…"},
        {"recording", Phase::Recording, true, true, DictationShortcut::Key::Fn,
         "Listening · release to finish"},
        {"processing", Phase::Processing, true, true, DictationShortcut::Key::Fn, "Transcribing…"},
        {"result", Phase::Result, true, true, DictationShortcut::Key::Fn, message},
        {"failed", Phase::Failed, false, true, DictationShortcut::Key::Fn, message},
    };
    for (const Case &c : cases) {
        DictationOverlayState state = stateIn(c.phase);
        state.online = c.online;
        state.shortcutReady = c.shortcutReady;
        state.shortcutKey = c.key;
        // Set in every row, so the rows that expect another text also prove that the message does
        // not leak into other phases.
        state.message = message;
        EXPECT_EQ(DictationOverlayTexts::statusText(state), c.expected) << c.name;
    }
}

TEST(OverlayTextsTest, KeycapNamesTheLinuxKey) {
    EXPECT_EQ(DictationOverlayTexts::keycapLabel(DictationShortcut::Key::Fn), QStringLiteral("ctrl"));
    EXPECT_EQ(DictationOverlayTexts::keycapLabel(DictationShortcut::Key::RightOption), QStringLiteral("alt"));
}

TEST(OverlayTextsTest, HeadlinesAndDetailCard) {
    struct Case {
        const char *name;
        Phase phase;
        bool pasted;
        bool atLimit;
        bool canRetry;
        std::optional<QString> app;
        QString headline;
        bool card;
    };
    // A failure has a card, and so has a result that was not pasted or that stopped at the limit.
    // An app name that is set but empty reads like no name, so the headline is just "Pasted". In
    // the recording row notchHeadline() still returns a text; it is showsDetailCard() that says
    // there is no card.
    const Case cases[] = {
        {"failed with retry", Phase::Failed, false, false, true, {}, "Couldn’t transcribe", true},
        {"failed, no retry", Phase::Failed, false, false, false, {}, "Can’t dictate right now", true},
        {"pasted in app", Phase::Result, true, false, false, QStringLiteral("Text Editor"), "Pasted in Text Editor",
         false},
        {"pasted, empty app name", Phase::Result, true, false, false, QString(), "Pasted", false},
        {"pasted at the limit", Phase::Result, true, true, false, {}, "Pasted", true},
        {"not pasted", Phase::Result, false, false, false, {}, "Couldn’t paste", true},
        {"recording has no card", Phase::Recording, false, false, false, {}, "Couldn’t paste", false},
    };
    for (const Case &c : cases) {
        DictationOverlayState state = stateIn(c.phase);
        state.resultPasted = c.pasted;
        state.stoppedAtLimit = c.atLimit;
        state.canRetry = c.canRetry;
        state.targetAppName = c.app;
        EXPECT_EQ(DictationOverlayTexts::notchHeadline(state), c.headline) << c.name;
        EXPECT_EQ(DictationOverlayTexts::showsDetailCard(state), c.card) << c.name;
    }
}

TEST(PillSizeTest, FixedSizesPerStateAndPrompt) {
    struct Case {
        const char *name;
        Phase phase;
        bool hovering;
        std::optional<PillPrompt> prompt;
        bool pasted;
        QSizeF size;
        double margin;
    };
    // Hovering widens the recording pill from 88 to 142 but leaves processing at 80. A prompt sets
    // the size and raises the margin from 6 to 16 while idle, unless it is for the notch only;
    // while recording it has to wait and the state's own size applies.
    const Case cases[] = {
        {"idle", Phase::Idle, false, {}, false, {40, 14}, 6},
        {"arming", Phase::Arming, false, {}, false, {88, 26}, 6},
        {"recording", Phase::Recording, false, {}, false, {88, 26}, 6},
        {"recording hovered", Phase::Recording, true, {}, false, {142, 26}, 6},
        {"processing", Phase::Processing, true, {}, false, {80, 26}, 6},
        {"pasted result", Phase::Result, false, {}, true, {80, 26}, 6},
        {"prompt wins over hover", Phase::Idle, true, prompt({300, 120}), false, {300, 120}, 16},
        {"notch-only prompt is not the pill's", Phase::Idle, false, prompt({300, 120}, true), false, {40, 14}, 6},
        {"prompt waits while recording", Phase::Recording, false, prompt({300, 120}), false, {88, 26}, 6},
    };
    for (const Case &c : cases) {
        DictationOverlayState state = stateIn(c.phase);
        state.prompt = c.prompt;
        state.resultPasted = c.pasted;
        EXPECT_EQ(DictationOverlaySizing::pillContentSize(state, c.hovering), c.size) << c.name;
        EXPECT_EQ(DictationOverlaySizing::pillMargin(state), c.margin) << c.name;
    }
}

TEST(PillSizeTest, MeasuredSizesFollowTheFont) {
    const QFont &font = DictationOverlaySizing::pillFont();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.weight(), QFont::Medium);

    // The hovered idle pill fits its hint: a longer key name makes it wider.
    DictationOverlayState idle = stateIn(Phase::Idle);
    const QSizeF fn = DictationOverlaySizing::pillContentSize(idle, true);
    idle.shortcutKey = DictationShortcut::Key::RightOption;
    const QSizeF option = DictationOverlaySizing::pillContentSize(idle, true);
    EXPECT_EQ(fn.height(), 26);
    EXPECT_NE(option.width(), fn.width());
    // The width is the hint's advance, rounded up, plus 44. The upper bound lets the pill measure
    // its text up to 4 pixels wider than this plain advance.
    for (const auto &[size, hint] : {std::pair{fn, "Hold Right Ctrl"}, std::pair{option, "Hold Right Alt"}}) {
        const double advance = QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(hint));
        EXPECT_GE(size.width(), std::ceil(advance) + 44) << hint;
        EXPECT_LE(size.width(), std::ceil(advance) + 44 + 4) << hint;
    }

    // Message rows: the text's width plus room for the icon and the buttons; one
    // button less when a failure cannot be retried.
    DictationOverlayState failed = stateIn(Phase::Failed);
    failed.message = QStringLiteral("No connection.");
    failed.canRetry = true;
    const QSizeF withRetry = DictationOverlaySizing::pillContentSize(failed, false);
    failed.canRetry = false;
    const QSizeF withoutRetry = DictationOverlaySizing::pillContentSize(failed, false);
    EXPECT_EQ(withRetry.width() - withoutRetry.width(), 28);
    EXPECT_EQ(withRetry.height(), 26);
    EXPECT_GE(withoutRetry.width(),
              std::ceil(QFontMetricsF(font).horizontalAdvance(failed.message)) + 2 + 32 + 28 + 4);

    // Long messages wrap at 230 and stop growing after four lines.
    const double line = DictationOverlaySizing::lineHeight(font);
    // canRetry is still false here, so one button's 28 counts and the widest row is 230 + 2 + 32 +
    // 28 + 4 = 296. Twenty words wrap but stay under the cap; two hundred reach it, and the height
    // stops at four lines plus 12.
    failed.message = QStringLiteral("word ").repeated(20);
    const QSizeF twoOrThree = DictationOverlaySizing::pillContentSize(failed, false);
    failed.message = QStringLiteral("word ").repeated(200);
    const QSizeF capped = DictationOverlaySizing::pillContentSize(failed, false);
    EXPECT_LE(twoOrThree.width(), 230 + 2 + 32 + 28 + 4);
    EXPECT_GT(twoOrThree.height(), 26);
    EXPECT_LT(twoOrThree.height(), capped.height());
    EXPECT_EQ(capped.height(), 4 * line + 12);

    // A pasted result that stopped at the limit shows its message, not the 80 × 26 line.
    DictationOverlayState atLimit = stateIn(Phase::Result);
    atLimit.resultPasted = true;
    atLimit.stoppedAtLimit = true;
    atLimit.message = QStringLiteral("Stopped at the 2-minute limit.");
    EXPECT_GT(DictationOverlaySizing::pillContentSize(atLimit, false).width(), 80);
}

TEST(NotchSizeTest, SizePerState) {
    const QSizeF housing(190, 32);
    struct Case {
        const char *name;
        Phase phase;
        bool hovering;
        bool peeking;
        std::optional<PillPrompt> prompt;
        bool activity;
        QSizeF size;
    };
    // The housing's 32 is added to the height of a prompt's notch form: 90 + 32 = 122 for the full
    // form and 30 + 32 = 62 for the peek. The peek form is 140 wide, less than the housing's 190,
    // and is shown at 250. A prompt without a notch form leaves only the housing.
    const Case cases[] = {
        {"idle covers only the housing", Phase::Idle, false, false, {}, false, {190, 32}},
        {"activity", Phase::Idle, false, false, {}, true, {290, 72}},
        {"recording", Phase::Recording, false, false, {}, false, {290, 72}},
        {"prompt", Phase::Idle, false, false, prompt({0, 0}, false, true), false, {320, 122}},
        {"peeking prompt is widened", Phase::Idle, false, true, prompt({0, 0}, false, true), false, {250, 62}},
        {"prompt without notch form", Phase::Idle, false, false, prompt({300, 90}), false, {190, 32}},
    };
    for (const Case &c : cases) {
        DictationOverlayState state = stateIn(c.phase);
        state.prompt = c.prompt;
        state.hasNotchActivity = c.activity;
        EXPECT_EQ(DictationOverlaySizing::notchContentSize(state, c.hovering, c.peeking, housing), c.size)
            << c.name;
    }

    // The name is repeated far past what fits, so the width must stop at 420 and not follow the
    // text.
    DictationOverlayState result = stateIn(Phase::Result);
    result.resultPasted = true;
    result.targetAppName = QStringLiteral("A very long application name ").repeated(6);
    EXPECT_EQ(DictationOverlaySizing::notchContentSize(result, false, false, housing).width(), 420);

    DictationOverlayState card = stateIn(Phase::Failed);
    card.message = QStringLiteral("word ").repeated(400);
    // The card's message is cut at four lines, as in the pill, and 400 words need far more. The
    // expected height adds the housing's 32, one title line and the fixed spacings around the
    // text, so a changed spacing in the sizing code has to be matched here.
    const double fourLines =
        4 * DictationOverlaySizing::lineHeight(DictationOverlaySizing::notchMessageFont());
    const QSizeF cardSize = DictationOverlaySizing::notchContentSize(card, false, false, housing);
    EXPECT_EQ(cardSize.width(), 370);
    EXPECT_EQ(cardSize.height(),
              32 + 12 + DictationOverlaySizing::lineHeight(DictationOverlaySizing::notchTitleFont()) + 3 +
                  fourLines + 12 + 28 + 16);

    DictationOverlayState idle = stateIn(Phase::Idle);
    // The height is exact, 68 or 36 more than the housing, while for the width only a lower bound
    // is checked.
    EXPECT_EQ(DictationOverlaySizing::notchContentSize(idle, true, false, housing).height(), 68);
    EXPECT_GE(DictationOverlaySizing::notchContentSize(idle, true, false, housing).width(), 250);
}

TEST(PillPlacementTest, StoredCentreParsing) {
    struct Case {
        const char *name;
        std::optional<QString> stored;
        std::optional<QPointF> expected;
    };
    // Nothing stored and coordinates that are not finite give no centre. Other text is not
    // refused: a number that is absent or unreadable becomes 0, so "middle" gives (0, 0) and
    // "{25}" gives (25, 0). 1e999 is beyond the range of a double and counts as infinite.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt},
        {"point text", QStringLiteral("{640.5, 700}"), QPointF(640.5, 700)},
        {"negative on a left screen", QStringLiteral("{-300, 12}"), QPointF(-300, 12)},
        {"not a number", QStringLiteral("{nan, 10}"), std::nullopt},
        {"infinite", QStringLiteral("{10, inf}"), std::nullopt},
        {"overflows to infinity", QStringLiteral("{1e999, 10}"), std::nullopt},
        {"unparsable reads as origin", QStringLiteral("middle"), QPointF(0, 0)},
        {"one number", QStringLiteral("{25}"), QPointF(25, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PillPlacement::parseCenter(c.stored), c.expected) << c.name;
    }
    const QPointF centre(1234.25, -56.5);
    EXPECT_EQ(PillPlacement::formatCenter(centre), QStringLiteral("{1234.25, -56.5}"));
    // Both coordinates are exact in binary, so the round trip through text can be compared for
    // equality.
    EXPECT_EQ(PillPlacement::parseCenter(PillPlacement::formatCenter(centre)), centre);
}

TEST(PillPlacementTest, PlacementOnOneAndTwoScreens) {
    // The left screen's usable area starts 32 below its top and the right one's ends 48 above its
    // bottom, so a frame placed by the full screen bounds would fail.
    const PillPlacement::Screen left{QStringLiteral("left"), QRectF(0, 0, 1280, 800),
                                     QRectF(0, 32, 1280, 768)};
    const PillPlacement::Screen right{QStringLiteral("right"), QRectF(1280, 0, 1024, 768),
                                      QRectF(1280, 0, 1024, 720)};
    const QSizeF size(46, 20);
    struct Case {
        const char *name;
        QList<PillPlacement::Screen> screens;
        QString preferred;
        std::optional<QPointF> anchor;
        QPointF pointer;
        QString screen;
        QRectF frame;
    };
    // By default the pill is centred, its bottom edge 21 above that of the usable area: x = (1280
    // - 46) / 2 = 617 and y = 800 - 21 - 20 = 759. An anchor is the pill's centre, so (300, 300)
    // gives (300 - 23, 300 - 10) = (277, 290), which is then clamped to the usable area. The
    // anchor (0, 0) is on the screen but above the usable area, so it is clamped to y = 32; an
    // anchor off the chosen screen gives way to the default.
    const Case cases[] = {
        {"default bottom centre", {left}, {}, {}, {10, 10}, "left", {617, 759, 46, 20}},
        {"anchor on the screen", {left}, {}, QPointF(300, 300), {10, 10}, "left", {277, 290, 46, 20}},
        {"anchor clamped at the edge", {left}, {}, QPointF(5, 795), {10, 10}, "left", {0, 780, 46, 20}},
        {"origin anchor off the top panel", {left}, {}, QPointF(0, 0), {10, 10}, "left", {0, 32, 46, 20}},
        {"pointer picks the second screen", {left, right}, {}, {}, {1500, 300}, "right", {1769, 679, 46, 20}},
        {"anchor picks its screen", {left, right}, {}, QPointF(2000, 100), {10, 10}, "right",
         {1977, 90, 46, 20}},
        {"preferred screen wins, anchor elsewhere falls back to default", {left, right}, "left",
         QPointF(2000, 100), {10, 10}, "left", {617, 759, 46, 20}},
        {"unplugged preferred screen is ignored", {left}, "right", QPointF(300, 300), {10, 10}, "left",
         {277, 290, 46, 20}},
        {"anchor on a disconnected screen", {left}, {}, QPointF(2000, 100), {10, 10}, "left",
         {617, 759, 46, 20}},
    };
    for (const Case &c : cases) {
        // The anchor decides the screen when there is one, the pointer otherwise. A connected
        // preferred screen comes before both, and an unplugged one is passed over. If the
        // reference lies on no screen, as with the disconnected one, a screen is still returned.
        const QPointF reference = c.anchor.value_or(c.pointer);
        const auto screen = PillPlacement::chooseScreen(c.screens, c.preferred, reference);
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(screen->name, c.screen) << c.name;
        EXPECT_EQ(PillPlacement::frame(*screen, c.anchor, size), c.frame) << c.name;
    }
    EXPECT_FALSE(PillPlacement::chooseScreen({}, {}, {}));
    // Larger than the area: the bottom edge stays inside.
    const QRectF huge = PillPlacement::frame(right, std::nullopt, QSizeF(400, 1000));
    EXPECT_EQ(huge.bottom(), right.available.bottom());
}

TEST(NotchMotionTest, GlowStylePerStateAndOneFlashPerPhaseOrPrompt) {
    using Glow = DictationOverlayModel::GlowStyle;
    PillPrompt flashing = prompt(QSizeF(230, 44), false, true);
    flashing.notch->glow = NotchGlow::flash(NotchGlow::Tone::success);
    PillPrompt breathing = prompt(QSizeF(230, 44), false, true);
    breathing.notch->glow = NotchGlow::breathe();
    struct Case {
        const char *name;
        Phase phase;
        std::optional<PillPrompt> prompt;
        Glow glow;
    };
    // While idle the glow comes from the prompt's notch form, so a prompt without one gives none.
    // The other rows have no prompt and take their glow from the phase.
    const QList<Case> cases = {
        {"idle", Phase::Idle, std::nullopt, Glow::None},
        {"arming", Phase::Arming, std::nullopt, Glow::Level},
        {"recording", Phase::Recording, std::nullopt, Glow::Level},
        {"processing", Phase::Processing, std::nullopt, Glow::Breathe},
        {"result", Phase::Result, std::nullopt, Glow::Flash},
        {"failed", Phase::Failed, std::nullopt, Glow::Flash},
        {"a prompt that flashes", Phase::Idle, flashing, Glow::Flash},
        {"a prompt that breathes", Phase::Idle, breathing, Glow::Breathe},
        {"a prompt without a notch form", Phase::Idle, prompt(QSizeF(230, 44)), Glow::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DictationOverlayModel model;
        DictationOverlayState state = stateIn(c.phase);
        state.prompt = c.prompt;
        model.setState(state);
        EXPECT_EQ(model.glowStyle(), c.glow);
        EXPECT_EQ(model.glowing(), c.glow != Glow::None);
    }

    // The flash key changes with the phase and the prompt, not with the message or the hover.
    DictationOverlayModel model;
    DictationOverlayState failed = stateIn(Phase::Failed);
    model.setState(failed);
    const QString first = model.flashKey();
    failed.message = QStringLiteral("Another message.");
    model.setState(failed);
    model.setHovering(true);
    EXPECT_EQ(model.flashKey(), first);
    model.setState(stateIn(Phase::Result));
    const QString result = model.flashKey();
    EXPECT_NE(result, first);
    DictationOverlayState idle = stateIn(Phase::Idle);
    idle.prompt = flashing;
    model.setState(idle);
    const QString withPrompt = model.flashKey();
    // It has the same sizes as the flashing prompt, so the key cannot rest on the size alone.
    idle.prompt = prompt(QSizeF(230, 44), false, true);
    model.setState(idle);
    EXPECT_NE(model.flashKey(), withPrompt) << "a new prompt flashes again";
}

TEST(NotchMotionTest, TheLevelGlowFollowsTheNewestLevel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        QList<float> levels;
        bool reduceMotion;
        qreal strength;
    };
    // The last level alone counts: {0.5, 0.05} is silence although it began louder. 0.335 gives
    // 0.5, and 0.9 is capped at 1. A level that is not a number gives 0, so it cannot spread into
    // the spread, blur and opacity. With reduced motion the loud 0.9 gives 0.5 instead of 1.
    const QList<Case> cases = {
        {"no levels", {}, false, 0},
        {"silence", {0.5f, 0.05f}, false, 0},
        {"half", {0.0f, 0.335f}, false, 0.5},
        {"loud", {0.9f}, false, 1},
        {"not a number", {float(nan)}, false, 0},
        {"reduced motion", {0.9f}, true, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DictationOverlayModel::glowStrength(c.levels, c.reduceMotion), c.strength, 1e-6);
        DictationOverlayModel model;
        model.setReduceMotion(c.reduceMotion);
        model.setState(stateIn(Phase::Recording));
        model.setLevels(c.levels);
        // At strength 0.5 this is a spread of 3.5, a blur of 12.5 and an opacity of 0.925. At 0
        // the opacity is still 0.85, so silence does not put the glow out.
        EXPECT_NEAR(model.glowSpread(), 2.5 + 2 * c.strength, 1e-6);
        EXPECT_NEAR(model.glowBlur(), 10 + 5 * c.strength, 1e-6);
        EXPECT_NEAR(model.glowOpacity(), 0.85 + 0.15 * c.strength, 1e-6);
    }
}

TEST(NotchMotionTest, PulseDotAndCheckMarkMotion) {
    struct Pulse {
        qreal seconds;
        bool reduceMotion;
        qreal scale;
        qreal opacity;
    };
    // One pulse lasts 1.2 s: at 0.6 s the dot is at scale 0.7 and opacity 0.45, and at 1.2 s it is
    // full again. At 0.3 s both are halfway, 1 - 0.3 / 2 = 0.85 and 1 - 0.55 / 2 = 0.725. Reduced
    // motion keeps the dot full even at 0.6 s.
    const QList<Pulse> pulses = {
        {0, false, 1, 1},   {0.6, false, 0.7, 0.45}, {0.3, false, 0.85, 0.725},
        {1.2, false, 1, 1}, {0.6, true, 1, 1},
    };
    for (const Pulse &p : pulses) {
        SCOPED_TRACE(
            QStringLiteral("%1 s%2").arg(p.seconds).arg(p.reduceMotion ? " reduced" : "").toStdString());
        const qreal t = NotchPulseDot::strength(p.seconds, p.reduceMotion);
        EXPECT_NEAR(NotchPulseDot::scaleAt(t), p.scale, 1e-6);
        EXPECT_NEAR(NotchPulseDot::opacityAt(t), p.opacity, 1e-6);
    }

    // The dim busy line brightens as it bends into the check mark.
    using Mode = InkLine::Mode;
    // The arguments are the new mode, the mode before it and the progress between them. Halfway
    // from Busy to Done the opacity is 0.3 + 0.7 / 2 = 0.65. The way back is not the mirror image:
    // a line turning Busy is already at 0.3 halfway.
    EXPECT_NEAR(InkLine::strokeOpacity(Mode::Done, Mode::Busy, 0), 0.3, 1e-6);
    EXPECT_NEAR(InkLine::strokeOpacity(Mode::Done, Mode::Busy, 0.5), 0.65, 1e-6);
    EXPECT_NEAR(InkLine::strokeOpacity(Mode::Done, Mode::Busy, 1), 1, 1e-6);
    EXPECT_NEAR(InkLine::strokeOpacity(Mode::Busy, Mode::Done, 0.5), 0.3, 1e-6);
}
