/*
 * Feeds hand-made keyboard and mouse events through an in-memory monitor into a dictation shortcut
 * and compares the callbacks it fires, in order, with an expected list. Helper functions build the
 * events, a recorder turns callbacks into words in a log, and a table pairs event sequences with
 * logs. Separate tests cover installing and stopping, and the strings the keys are stored and
 * shown under. A second table drives the double-tap state directly with presses and times, which
 * pins its limits without events around it. All times are written into the events, so nothing here
 * waits.
 */
#include "dictation/DictationShortcut.h"
#include "platform/desktop/MemoryGlobalInputMonitor.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using T = InputEvent::Type;
using Key = DictationShortcut::Key;

// Times are given in seconds for readability and stored as whole nanoseconds, so 0.4 becomes
// 400000000. The default key code stands for a modifier change that comes from neither shortcut
// key.
InputEvent flags(double seconds, quint64 word, int keyCode = InputKeyCode::Other) {
    return {T::FlagsChanged, word, keyCode, qint64(seconds * 1e9), false};
}
// `others` carries modifiers that are down at the same time. They stay in the word even when
// `down` is false, so a release with Shift still held can be expressed.
InputEvent fn(double seconds, bool down, quint64 others = 0) {
    return flags(seconds, (down ? InputFlags::Fn : 0) | others, InputKeyCode::Fn);
}
// A press sets both the general Option flag and the device flag for the right-hand key. The left
// Alt case sends the general flag alone, and the shortcut must not take that for a hold.
InputEvent rightAlt(double seconds, bool down) {
    return flags(seconds, down ? InputFlags::Option | InputFlags::RightOptionDevice : 0,
                 InputKeyCode::RightOption);
}
// Time and modifier word stay 0, so in the cases using it only the position in the sequence
// counts.
InputEvent keyDown(int keyCode, bool own = false) {
    return {T::KeyDown, 0, keyCode, 0, own};
}
InputEvent event(T type) {
    return {type, 0, 0, 0, false};
}

struct ShortcutCase {
    const char *name;
    Key key;
    bool doubleTapEnabled;
    std::vector<InputEvent> events;
    QStringList expected;
};

// GoogleTest finds this by argument lookup and prints the case name when a test fails, instead of
// the raw bytes of the struct.
void PrintTo(const ShortcutCase &c, std::ostream *os) {
    *os << c.name;
}

// Records every callback of a shortcut in order.
struct Recorder {
    // Must be declared before the shortcut, which takes it in its initializer: members are built
    // in declaration order and destroyed in reverse.
    MemoryGlobalInputMonitor monitor;
    DictationShortcut shortcut{monitor};
    QStringList log;

    Recorder() {
        // The callbacks capture `this`, so a Recorder has to stay where it was built; a copy would
        // still log into the first one.
        shortcut.onHold = [this](bool held) {
            log << (held ? QStringLiteral("hold") : QStringLiteral("release"));
        };
        shortcut.onDoubleTapFn = [this] {
            log << QStringLiteral("double");
        };
        shortcut.onCancel = [this] {
            log << QStringLiteral("cancel");
        };
        shortcut.onInteraction = [this] {
            log << QStringLiteral("interaction");
        };
        shortcut.onUnavailable = [this] {
            log << QStringLiteral("unavailable");
        };
    }
};

class ShortcutHandle : public ::testing::TestWithParam<ShortcutCase> {};

} // namespace

TEST_P(ShortcutHandle, TurnsEventsIntoCallbacks) {
    Recorder r;
    // The key and the double-tap switch are set before installing, so the first event already
    // meets the settings of the case.
    r.shortcut.key = GetParam().key;
    r.shortcut.setDoubleTapFnEnabled(GetParam().doubleTapEnabled);
    ASSERT_TRUE(r.shortcut.install());
    // The log is compared straight after the loop with no event loop in between, so callbacks must
    // run inside `send`.
    for (const InputEvent &e : GetParam().events) {
        r.monitor.send(e);
    }
    EXPECT_EQ(r.log, GetParam().expected);
}

// Double taps are watched on Fn even when the shortcut key is Right Option; with Fn as the key,
// the holds are reported too and "double" follows the last "release". Cancelling does not end a
// hold: a letter gives "cancel" and "interaction", and "release" still comes when the key goes up.
// Shift or Option during a tap vetoes the double tap, Control does not. After TapDisabled the hold
// is forgotten, so the next Fn event with the key down reports "hold" again.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutHandle,
    ::testing::Values(
        ShortcutCase{"RightAltHoldAndRelease",
                     Key::RightOption,
                     true,
                     {rightAlt(0, true), rightAlt(1, false)},
                     {"hold", "release"}},
        ShortcutCase{"LeftAltIsNotTheRightOptionKey",
                     Key::RightOption,
                     true,
                     {flags(0, InputFlags::Option), flags(1, 0)},
                     {}},
        ShortcutCase{"ShiftWhileFnHeldChangesNothing",
                     Key::Fn,
                     true,
                     {fn(0, true), fn(0.1, true, InputFlags::Shift), fn(0.2, true), fn(1, false)},
                     {"hold", "release"}},
        ShortcutCase{"LetterWhileHeldCancels",
                     Key::Fn,
                     true,
                     {fn(0, true), keyDown(InputKeyCode::Other), fn(1, false)},
                     {"hold", "cancel", "interaction", "release"}},
        ShortcutCase{"LetterWhileNotHeldIsOnlyInteraction",
                     Key::Fn,
                     true,
                     {keyDown(InputKeyCode::Other)},
                     {"interaction"}},
        ShortcutCase{"EscapeAlwaysCancels",
                     Key::RightOption,
                     true,
                     {keyDown(InputKeyCode::Escape)},
                     {"cancel", "interaction"}},
        ShortcutCase{"FnOwnKeyEventIsSilent", Key::Fn, true, {keyDown(InputKeyCode::Fn)}, {}},
        ShortcutCase{"MouseButtonsAreInteraction",
                     Key::Fn,
                     true,
                     {event(T::LeftMouseDown), event(T::RightMouseDown), event(T::OtherMouseDown)},
                     {"interaction", "interaction", "interaction"}},
        ShortcutCase{"OwnPasteEventsAreIgnored",
                     Key::Fn,
                     true,
                     {keyDown(InputKeyCode::Other, true),
                      [] {
                          // `fn` builds events with the own mark off, so it is set by hand here.
                          // The press would otherwise log "hold".
                          InputEvent e = fn(0, true);
                          e.ownEvent = true;
                          return e;
                      }()},
                     {}},
        ShortcutCase{"DoubleTapOfFn",
                     Key::RightOption,
                     true,
                     {fn(0, true), fn(0.1, false), fn(0.4, true), fn(0.5, false)},
                     {"double"}},
        ShortcutCase{"DoubleTapAlsoReportsHoldsForTheFnKey",
                     Key::Fn,
                     true,
                     {fn(0, true), fn(0.1, false), fn(0.4, true), fn(0.5, false)},
                     {"hold", "release", "hold", "release", "double"}},
        ShortcutCase{"ShiftDuringFirstTapVetoes",
                     Key::RightOption,
                     true,
                     {fn(0, true, InputFlags::Shift), fn(0.1, false, InputFlags::Shift), fn(0.4, true),
                      fn(0.5, false)},
                     {}},
        // xdotool types right Ctrl with left Ctrl pressed and released at the same moments.
        ShortcutCase{"ControlTypedWithTheFnKeyStillDoubleTaps",
                     Key::RightOption,
                     true,
                     {flags(0, InputFlags::Control), fn(0, true, InputFlags::Control), fn(0.1, true),
                      fn(0.1, false), flags(0.3, InputFlags::Control), fn(0.3, true, InputFlags::Control),
                      fn(0.4, true), fn(0.4, false)},
                     {"double"}},
        ShortcutCase{"AltDuringSecondTapVetoes",
                     Key::RightOption,
                     true,
                     {fn(0, true), fn(0.1, false), fn(0.4, true, InputFlags::Option), fn(0.5, false)},
                     {}},
        ShortcutCase{"ClickBetweenTapsResets",
                     Key::RightOption,
                     true,
                     {fn(0, true), fn(0.1, false), event(T::LeftMouseDown), fn(0.4, true), fn(0.5, false)},
                     {"interaction"}},
        ShortcutCase{"DoubleTapDisabled",
                     Key::RightOption,
                     false,
                     {fn(0, true), fn(0.1, false), fn(0.4, true), fn(0.5, false)},
                     {}},
        ShortcutCase{"TapDisabledWhileHeldForgetsTheHold",
                     Key::Fn,
                     true,
                     {fn(0, true), event(T::TapDisabled), fn(0.5, true), fn(0.6, false)},
                     {"hold", "cancel", "unavailable", "hold", "release"}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Follows one shortcut from a refused install to a stop in the middle of a gesture.
TEST(DictationShortcut, TapDisabledReenablesTheMonitorAndStopClearsState) {
    Recorder r;
    r.monitor.setRefuseInstall(true);
    EXPECT_FALSE(r.shortcut.install()) << "a refused install reports false";
    r.monitor.setRefuseInstall(false);
    ASSERT_TRUE(r.shortcut.install());
    // Installing twice succeeds but reaches the monitor once. The count of 1 also shows that the
    // refused attempt was not counted.
    ASSERT_TRUE(r.shortcut.install());
    EXPECT_EQ(r.monitor.installCount(), 1);

    // Nothing is held at this point, yet "cancel" and "unavailable" are both logged, and the
    // monitor is asked to start again.
    r.monitor.send(event(T::TapDisabled));
    EXPECT_EQ(r.monitor.reenableCount(), 1);

    // Press, release and press leave a hold open and a double tap half done, so `stop` has both
    // kinds of state to clear.
    r.monitor.send(fn(0, true));
    r.monitor.send(fn(0.1, false));
    r.monitor.send(fn(0.2, true));
    r.shortcut.stop();
    EXPECT_FALSE(r.shortcut.isInstalled());
    EXPECT_FALSE(r.shortcut.state().held);
    EXPECT_FALSE(r.shortcut.fnState().held);
    EXPECT_EQ(r.shortcut.doubleTap(), DictationDoubleTapState());
    // The last "hold" has no matching "release": whoever calls `stop` must end a running dictation
    // without waiting for a callback.
    EXPECT_EQ(r.log, QStringList({"cancel", "unavailable", "hold", "release", "hold"}))
        << "stop reports nothing";
}

// Raw values and titles are separate strings: Fn is stored as "Fn / Globe" but shown as "Right
// Ctrl". Changing a raw value would make settings saved under the old one unreadable, since lookup
// is exact, down to the case of letters, and gives nullopt for anything else.
TEST(DictationShortcut, KeysKeepTheirStoredRawValues) {
    EXPECT_EQ(DictationShortcut::rawValue(Key::Fn), QStringLiteral("Fn / Globe"));
    EXPECT_EQ(DictationShortcut::keyFromRawValue(QStringLiteral("Right Option")), Key::RightOption);
    EXPECT_EQ(DictationShortcut::keyFromRawValue(QStringLiteral("right option")), std::nullopt);
    EXPECT_EQ(DictationShortcut::title(Key::Fn), QStringLiteral("Right Ctrl"));
    EXPECT_EQ(DictationShortcut::title(Key::RightOption), QStringLiteral("Right Alt"));
}

namespace {

struct TapCase {
    const char *name;
    // Each pair is whether the key is down and the time of the change in seconds.
    std::vector<std::pair<bool, double>> changes;
    int reportedAt; // index of the change that completes a double tap, -1 for none
};

void PrintTo(const TapCase &c, std::ostream *os) {
    *os << c.name;
}

class DoubleTap : public ::testing::TestWithParam<TapCase> {};

} // namespace

TEST_P(DoubleTap, ReportsOnTheSecondShortRelease) {
    DictationDoubleTapState state;
    int reportedAt = -1;
    for (size_t i = 0; i < GetParam().changes.size(); ++i) {
        if (state.update(GetParam().changes[i].first, GetParam().changes[i].second)) {
            // Checked on each report, so a sequence that completes twice fails even if the last
            // index happens to match.
            EXPECT_EQ(reportedAt, -1) << "reported twice";
            reportedAt = int(i);
        }
    }
    EXPECT_EQ(reportedAt, GetParam().reportedAt);
}

// The gap runs from the first release to the second press: 0.1 to 0.6 is exactly 0.5 and passes,
// 0.1 to 0.61 does not. Taps of 0.1 count, presses of 0.3 do not. With a repeated press the tap is
// measured from 0.2, giving 0.35 at the release at 0.55; measured from 0.45 it would be 0.1 and
// wrongly pass. A completed double tap clears the state, so a third quick tap is only a first one.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleTap,
    ::testing::Values(TapCase{"TwoQuickTaps", {{true, 0}, {false, 0.1}, {true, 0.3}, {false, 0.4}}, 3},
                      TapCase{
                          "GapOfExactlyHalfASecond", {{true, 0}, {false, 0.1}, {true, 0.6}, {false, 0.7}}, 3},
                      TapCase{"GapTooLong", {{true, 0}, {false, 0.1}, {true, 0.61}, {false, 0.7}}, -1},
                      TapCase{"FirstPressTooLong", {{true, 0}, {false, 0.3}, {true, 0.4}, {false, 0.5}}, -1},
                      TapCase{"SecondPressTooLong", {{true, 0}, {false, 0.1}, {true, 0.2}, {false, 0.5}}, -1},
                      TapCase{"RepeatedPressKeepsTheFirstTime",
                              {{true, 0}, {false, 0.1}, {true, 0.2}, {true, 0.45}, {false, 0.55}},
                              -1},
                      TapCase{"ClockWentBackwards", {{true, 5}, {false, 4}, {true, 4.1}, {false, 4.2}}, -1},
                      TapCase{"ReleaseWithoutPress", {{false, 0}, {true, 0.1}, {false, 0.2}}, -1},
                      TapCase{"ThirdTapStartsAfresh",
                              {{true, 0}, {false, 0.1}, {true, 0.2}, {false, 0.3}, {true, 0.4}, {false, 0.5}},
                              3}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });
