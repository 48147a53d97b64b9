/*
 * Follows a dictated text from the clipboard to the focused field and checks that the user's own
 * clipboard returns afterwards. The first table replaces every callback of the paste transport
 * with a fake and compares keystrokes, message and clipboard outcome. The second plays timelines
 * against the clipboard class to find when it restores the earlier contents. Both run on manual
 * clocks, so no real time passes. The last tests join the same classes to a real X server and are
 * skipped when it can't be used.
 */
#include "X11TestSupport.h"

#include "dictation/DictationClipboard.h"
#include "dictation/DictationInsertion.h"
#include "dictation/DictationPasteTransport.h"
#include "dictation/DictationShortcut.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"
#include "platform/desktop/EwmhWindowFocusReader.h"
#include "platform/desktop/MemoryAccessibilityReader.h"
#include "platform/desktop/MemoryClipboardBackend.h"
#include "platform/desktop/MemoryKeystrokePoster.h"
#include "platform/desktop/OwnEventWindow.h"
#include "platform/desktop/QtClipboardBackend.h"
#include "platform/desktop/SessionLockState.h"
#include "platform/desktop/X11Keymap.h"
#include "platform/desktop/XInputGlobalMonitor.h"
#include "platform/desktop/XTestKeystrokePoster.h"

#include "RunSync.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Key = KeystrokePoster::Key;
using Stroke = MemoryKeystrokePoster::Stroke;
using Chord = DictationPasteTransport::Chord;

// Runs `task` to its end, moving the manual clock from sleep to sleep.
template <typename T> T drive(QCoro::Task<T> task, ManualClock &clock) {
    std::optional<T> result;
    // The lambda captures nothing and receives the task and the output as parameters. Parameters
    // are kept in the coroutine frame, whereas captures would belong to the lambda object.
    auto runner = [](QCoro::Task<T> t, std::optional<T> &out) -> QCoro::Task<void> {
        out = co_await std::move(t);
    };
    auto running = runner(std::move(task), result);
    // Advancing the clock wakes the next sleeper. When nothing sleeps, the task may be waiting for
    // Qt, so events are processed instead. The bound of 1000 rounds turns a hanging task into a
    // failed test.
    for (int i = 0; i < 1000 && !result; ++i) {
        if (!clock.advanceToNextSleep()) {
            QCoreApplication::processEvents();
        }
    }
    EXPECT_TRUE(result) << "the task did not finish";
    // On an unfinished task this returns a default T, which for a paste would look like success.
    // The expectation above is what reports the failure.
    return result.value_or(T());
}

// The defaults describe a desktop where nothing goes wrong, and each row overrides what matters to
// it. The rows use designated initializers, which C++ requires in declaration order, so moving a
// field here breaks the table.
struct PasteCase {
    const char *name;
    bool access = true;
    bool preparable = true;
    std::optional<qint32> pid = 42;
    // Once the list is used up the destination counts as valid, so a row needs to list answers
    // only up to the first refusal.
    std::vector<std::optional<QString>> checks = {}; // answers of the destination check, in order
    int cancelBeforePause = 0;                       // cancel as pause N starts (so it fails)
    int cancelAfterPause = 0;                        // cancel once pause N finished
    bool cancelFirst = false;
    DictationClipboard::WriteResult clipboardWrite = DictationClipboard::WriteResult::Written;
    Chord chord = Chord::ControlV;
    std::optional<QString> message = std::nullopt;
    QList<Stroke> strokes = {};
    const char *clipboardAfter = "none"; // "restore", "keep" or "none"
};

void PrintTo(const PasteCase &c, std::ostream *os) {
    *os << c.name;
}

// Keys are released in the reverse order of pressing, so V goes up while Control is still held.
const QList<Stroke> kFullPaste = {
    {Key::Control, true}, {Key::V, true}, {Key::V, false}, {Key::Control, false}};
// A paste abandoned after Control went down still has to release it, or the key would stay held
// for whatever the user types next.
const QList<Stroke> kControlOnly = {{Key::Control, true}, {Key::Control, false}};
const QString kGone = QStringLiteral("The focused field changed.");

class PasteSequence : public ::testing::TestWithParam<PasteCase> {};

} // namespace

TEST_P(PasteSequence, PostsOrExplains) {
    const PasteCase &c = GetParam();
    ManualClock clock;
    MemoryKeystrokePoster poster;
    poster.access = c.access;
    poster.preparable = c.preparable;
    // Shared by the paste and by the fake pause below, which is how a row cancels at an exact
    // point inside the sequence.
    CancelToken cancel;
    QString clipboardText;
    QString clipboardAfter = QStringLiteral("none");
    int pauses = 0;
    size_t checks = 0;

    DictationPasteTransport transport;
    transport.hasAccess = [&] {
        return poster.hasAccess();
    };
    transport.prepare = [&] {
        return poster.prepare();
    };
    // The text is noted before the row's result is returned, so a refused write still shows that
    // it was attempted.
    transport.writeClipboard = [&](const QString &text) {
        clipboardText = text;
        return c.clipboardWrite;
    };
    transport.restoreClipboard = [&] {
        clipboardAfter = QStringLiteral("restore");
    };
    transport.keepClipboard = [&] {
        clipboardAfter = QStringLiteral("keep");
    };
    transport.post = [&](Key key, bool down) {
        poster.post(key, down);
    };
    transport.pause = [&](CancelToken token) -> QCoro::Task<void> {
        ++pauses;
        // Pauses are numbered from 1, so the default 0 in a row never matches and means no
        // cancellation.
        if (pauses == c.cancelBeforePause) {
            cancel.cancel();
        }
        // With the token already cancelled, this sleep fails and the code after it is not reached.
        // A cancellation after the sleep instead lets the pause end normally and leaves it to the
        // paste to notice the token.
        co_await clock.sleep(DictationPasteTransport::kPause, token);
        if (pauses == c.cancelAfterPause) {
            cancel.cancel();
        }
    };
    if (c.cancelFirst) {
        cancel.cancel();
    }
    // Each call uses up one answer, so the position in the row's list says which check of the
    // sequence refuses.
    auto check = [&]() -> std::optional<QString> {
        return checks < c.checks.size() ? c.checks[checks++] : std::nullopt;
    };

    const std::optional<QString> message =
        drive(transport.paste(QStringLiteral("hello"), c.pid, check, cancel, c.chord), clock);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(poster.strokes, c.strokes);
    EXPECT_EQ(clipboardAfter, QLatin1String(c.clipboardAfter));
    // Equality of two booleans: the text must be empty when the row cancels first, and must have
    // been handed over in every other row, including those where the write was refused.
    EXPECT_EQ(clipboardText.isEmpty(), c.cancelFirst) << "the text is written unless cancelled first";
    for (auto sleep : clock.requestedSleeps()) {
        EXPECT_EQ(sleep, 30ms);
    }
}

// "restore" belongs to a completed paste, "keep" to rows where the text was written but not
// pasted, and "none" to rows where no write succeeded. Control is already down at pause 2, so
// cancelling there gives kControlOnly. At pause 3 V is down as well and the field may already be
// pasting, so the sequence finishes and no message is given. "InvalidAfterControlDown" passes two
// checks and fails the third, again leaving just the Control press and its release.
INSTANTIATE_TEST_SUITE_P(
    Table, PasteSequence,
    ::testing::Values(
        PasteCase{.name = "Pasted", .strokes = kFullPaste, .clipboardAfter = "restore"},
        PasteCase{.name = "TerminalTakesShift",
                  .chord = Chord::ControlShiftV,
                  .strokes = {{Key::Control, true},
                              {Key::Shift, true},
                              {Key::V, true},
                              {Key::V, false},
                              {Key::Shift, false},
                              {Key::Control, false}},
                  .clipboardAfter = "restore"},
        PasteCase{.name = "CancelledBeforeAnything",
                  .cancelFirst = true,
                  .message = QStringLiteral("Cancelled. Text is available in history."),
                  .clipboardAfter = "none"},
        PasteCase{.name = "ClipboardRefused",
                  .clipboardWrite = DictationClipboard::WriteResult::Failed,
                  .message = QStringLiteral("Couldn’t write to the clipboard. Try Copy again."),
                  .clipboardAfter = "none"},
        PasteCase{
            .name = "ClipboardTooLargeToPutBackIsLeftAlone",
            .clipboardWrite = DictationClipboard::WriteResult::LeftAlone,
            .message = QStringLiteral("Not pasted, so that what you copied stays on the clipboard (it’s too "
                                      "large to put back). Use Copy."),
            .clipboardAfter = "none"},
        PasteCase{.name = "NoAccess",
                  .access = false,
                  .message = QStringLiteral(
                      "Copied. Auto-paste isn’t available on this desktop; press Ctrl+V to paste."),
                  .clipboardAfter = "keep"},
        PasteCase{.name = "NoDestination",
                  .pid = std::nullopt,
                  .message = QStringLiteral("Copied. No destination app was captured."),
                  .clipboardAfter = "keep"},
        PasteCase{.name = "InvalidAtFirstCheck",
                  .checks = {kGone},
                  .message = QStringLiteral("Copied. ") + kGone,
                  .clipboardAfter = "keep"},
        PasteCase{.name = "CannotPrepare",
                  .preparable = false,
                  .message = QStringLiteral("Couldn’t prepare the paste shortcut. Use Copy."),
                  .clipboardAfter = "keep"},
        PasteCase{.name = "InvalidAtSecondCheck",
                  .checks = {std::nullopt, kGone},
                  .message = QStringLiteral("Copied. ") + kGone,
                  .clipboardAfter = "keep"},
        PasteCase{.name = "InvalidAfterControlDown",
                  .checks = {std::nullopt, std::nullopt, kGone},
                  .message = QStringLiteral("Copied. ") + kGone,
                  .strokes = kControlOnly,
                  .clipboardAfter = "keep"},
        PasteCase{.name = "FirstPauseFails",
                  .cancelBeforePause = 1,
                  .message = QStringLiteral("Paste cancelled. Your text is available in history."),
                  .clipboardAfter = "keep"},
        PasteCase{.name = "CancelledAfterFirstPause",
                  .cancelAfterPause = 1,
                  .message = QStringLiteral("Paste cancelled. Your text is on the clipboard."),
                  .clipboardAfter = "keep"},
        PasteCase{.name = "CancelledAfterControlDown",
                  .cancelBeforePause = 2,
                  .message = QStringLiteral("Paste cancelled. Your text is on the clipboard."),
                  .strokes = kControlOnly,
                  .clipboardAfter = "keep"},
        PasteCase{.name = "CancelledAfterVDownStillCompletes",
                  .cancelBeforePause = 3,
                  .strokes = kFullPaste,
                  .clipboardAfter = "restore"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

namespace {

enum class Act { Write, Schedule, TargetReads, UserCopy, Keep };

// `atMs` must be a multiple of 10 between 0 and 5000, since the timeline visits only those moments
// and would silently skip others. Steps at the same moment run in the order listed.
struct Step {
    int atMs;
    Act act;
    const char *text = "";
};

struct RestoreCase {
    const char *name;
    const char *before; // clipboard text before the first step ("" = empty)
    std::vector<Step> steps;
    int restoredAtMs; // -1: never restored
    const char *finalText;
};

void PrintTo(const RestoreCase &c, std::ostream *os) {
    *os << c.name;
}

class ClipboardRestore : public ::testing::TestWithParam<RestoreCase> {};

// A clipboard item maps a MIME type to its bytes; these tests need plain text only.
ClipboardItem textItem(const char *text) {
    return {{QStringLiteral("text/plain"), QByteArray(text)}};
}

} // namespace

// Runs a timeline in 10 ms steps and notes when the restore happened.
TEST_P(ClipboardRestore, Timeline) {
    const RestoreCase &c = GetParam();
    ManualClock clock;
    MemoryClipboardBackend backend;
    // For an empty `before` no copy is made at all, so the backend starts without contents and not
    // with an empty text item.
    if (*c.before) {
        backend.userCopy(textItem(c.before));
    }
    // One manual clock fills both clock parameters, so the sleeps and the time readings of the
    // clipboard class move together.
    DictationClipboard clipboard(backend, clock, clock);
    int restoredAt = -1;
    // Runs on to 5 seconds, well past the latest expected restore at 3000 ms, so that a restore
    // that should not happen, or happens twice, has time to show up.
    for (int now = 0; now <= 5000; now += 10) {
        for (const Step &step : c.steps) {
            if (step.atMs != now) {
                continue;
            }
            switch (step.act) {
            case Act::Write:
                ASSERT_EQ(clipboard.write(QString::fromUtf8(step.text)),
                          DictationClipboard::WriteResult::Written);
                break;
            case Act::Schedule:
                clipboard.scheduleRestore();
                break;
            case Act::TargetReads:
                backend.targetReads();
                break;
            case Act::UserCopy:
                backend.userCopy(textItem(step.text));
                break;
            case Act::Keep:
                clipboard.keep();
                break;
            }
        }
        clock.advance(10ms);
        // Only the first restore sets the time. The clock has just moved from `now` to `now + 10`,
        // so a restore due at 1500 is seen in the round where `now` is 1490.
        if (backend.restores > 0 && restoredAt < 0) {
            restoredAt = now + 10;
        }
    }
    EXPECT_EQ(restoredAt, c.restoredAtMs);
    EXPECT_EQ(backend.text(), QString::fromUtf8(c.finalText));
    EXPECT_EQ(backend.restores, c.restoredAtMs < 0 ? 0 : 1);
    // Holds for every row: a restore, a copy by the user and keep() each end the holding of the
    // earlier contents.
    EXPECT_FALSE(clipboard.isHolding());
}

// Once scheduled, the restore comes 500 ms after the target's read, but no later than 3000 ms
// after scheduling. A read at 1000 gives 1500; a read at 2800 would give 3300, so the limit wins
// and it is 3000. If the read came before scheduling, the 500 ms run from the scheduling: 100 +
// 500 = 600. In "TwoQuickPastesKeepTheFirstSnapshot" the second write arrives while the first
// restore is pending. It must not take "first" for the user's text, and the time now runs from the
// second read: 250 + 500 = 750.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipboardRestore,
    ::testing::Values(
        RestoreCase{"HalfASecondAfterTheTargetRead",
                    "user",
                    {{0, Act::Write, "dictated"}, {0, Act::Schedule}, {1000, Act::TargetReads}},
                    1500,
                    "user"},
        RestoreCase{"ReadDuringThePaste",
                    "user",
                    {{0, Act::Write, "dictated"}, {0, Act::TargetReads}, {100, Act::Schedule}},
                    600,
                    "user"},
        RestoreCase{"NeverReadRestoresAfterThreeSeconds",
                    "user",
                    {{0, Act::Write, "dictated"}, {0, Act::Schedule}},
                    3000,
                    "user"},
        RestoreCase{"LateReadStillEndsAtThreeSeconds",
                    "user",
                    {{0, Act::Write, "dictated"}, {0, Act::Schedule}, {2800, Act::TargetReads}},
                    3000,
                    "user"},
        RestoreCase{"UserCopyInBetweenIsKept",
                    "user",
                    {{0, Act::Write, "dictated"},
                     {0, Act::Schedule},
                     {100, Act::TargetReads},
                     {300, Act::UserCopy, "copied later"}},
                    -1,
                    "copied later"},
        RestoreCase{"TwoQuickPastesKeepTheFirstSnapshot",
                    "user",
                    {{0, Act::Write, "first"},
                     {0, Act::Schedule},
                     {50, Act::TargetReads},
                     {200, Act::Write, "second"},
                     {200, Act::Schedule},
                     {250, Act::TargetReads}},
                    750,
                    "user"},
        RestoreCase{"EmptyBeforeIsEmptyAfter",
                    "",
                    {{0, Act::Write, "dictated"}, {0, Act::Schedule}, {0, Act::TargetReads}},
                    500,
                    ""},
        RestoreCase{
            "KeepLeavesTheText", "user", {{0, Act::Write, "dictated"}, {0, Act::Keep}}, -1, "dictated"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A write that can't be undone later is not made: a refused write puts the
// snapshot back, and a clipboard too large to snapshot whole is not touched.
TEST(DictationClipboard, WhatTheUserCopiedSurvivesAWriteThatCantBeUndone) {
    struct Case {
        const char *name;
        bool refuseWrites;
        bool unreadable;
        DictationClipboard::WriteResult result;
        int restores;
    };
    for (const Case &c :
         {Case{"refused write", true, false, DictationClipboard::WriteResult::Failed, 1},
          Case{"unreadable contents", false, true, DictationClipboard::WriteResult::LeftAlone, 0}}) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        MemoryClipboardBackend backend;
        backend.userCopy(textItem("user"));
        DictationClipboard clipboard(backend, clock, clock);
        // Both switches are set after the user's copy is in place, so they affect only the write
        // under test.
        backend.refuseWrites = c.refuseWrites;
        backend.unreadable = c.unreadable;
        // Taken before the write, because equal text alone would not reveal a clipboard that was
        // cleared and filled again.
        const qint64 changes = backend.changeCount();
        EXPECT_EQ(clipboard.write(QStringLiteral("dictated")), c.result);
        EXPECT_EQ(backend.text(), QStringLiteral("user"));
        // The refused write counts one restore, since the snapshot had to be put back. With
        // unreadable contents there is no full snapshot, so nothing is written and nothing
        // restored.
        EXPECT_EQ(backend.restores, c.restores);
        if (c.unreadable) {
            EXPECT_EQ(backend.changeCount(), changes) << "not even cleared";
        }
        EXPECT_FALSE(clipboard.isHolding());
        // A caller may schedule a restore without asking whether the write succeeded; with nothing
        // held this must have no effect.
        clipboard.scheduleRestore();
        EXPECT_FALSE(clipboard.isRestorePending()) << "nothing held, nothing to restore";
    }
}

// In a terminal Ctrl+V is passed to the running program as a control character, so pasting takes
// Ctrl+Shift+V there. The argument is a window class name, given here in the different spellings
// that programs use.
TEST(DictationPasteTransport, TerminalsTakeTheShiftedChord) {
    EXPECT_EQ(DictationPasteTransport::chordFor(QStringLiteral("Gnome-terminal-server")),
              Chord::ControlShiftV);
    EXPECT_EQ(DictationPasteTransport::chordFor(QStringLiteral("konsole")), Chord::ControlShiftV);
    EXPECT_EQ(DictationPasteTransport::chordFor(QStringLiteral("firefox")), Chord::ControlV);
}

// ---- The same classes over the real X server ----

TEST(DictationOnX11, HeldKeysReachTheShortcut) {
    X11Injector injector;
    // The reason is a C string, so this tests its first character: a reason that isn't empty skips
    // the test.
    if (*x11SkipReason(injector)) {
        GTEST_SKIP() << x11SkipReason(injector);
    }
    XInputGlobalMonitor monitor;
    DictationShortcut shortcut(monitor);
    QStringList log;
    // The callbacks only append to one list, so a single comparison checks both which events came
    // and in what order.
    shortcut.onHold = [&](bool held) {
        log << (held ? QStringLiteral("hold") : QStringLiteral("release"));
    };
    shortcut.onInteraction = [&] {
        log << QStringLiteral("interaction");
    };
    ASSERT_TRUE(shortcut.install());

    // Pairs each setting with the key that stands for it on X11: `Fn` with right Ctrl and
    // `RightOption` with right Alt. The setting is changed after install(), so the shortcut has to
    // take it up without being installed again.
    for (auto [key, keysym] : {std::pair{DictationShortcut::Key::Fn, quint32(X11Keymap::ControlR)},
                               std::pair{DictationShortcut::Key::RightOption, quint32(X11Keymap::AltR)}}) {
        log.clear();
        shortcut.key = key;
        // Pressed first on purpose: if left Alt were taken for the dictation key or for an
        // interaction, its entry would come ahead of "hold" and the comparison would fail.
        injector.key(X11Keymap::AltL, true); // never the dictation key
        injector.key(X11Keymap::AltL, false);
        injector.key(keysym, true);
        injector.key(keysym, false);
        injector.tap(0x61);
        // Events travel through the X server and arrive later, so the log is awaited and not read
        // at once.
        ASSERT_TRUE(waitUntil([&] { return log.size() >= 3; }));
        EXPECT_EQ(log, QStringList({"hold", "release", "interaction"}));
    }

    // Two quick taps of right Ctrl typed as xdotool types them (left Ctrl
    // pressed with it, to set the Control modifier) are a double tap.
    shortcut.key = DictationShortcut::Key::Fn;
    shortcut.onDoubleTapFn = [&] {
        log << QStringLiteral("double");
    };
    log.clear();
    // Left Ctrl goes down before right Ctrl and comes up before it, so each tap overlaps with
    // another modifier. That must not spoil the tap.
    for (int tap = 0; tap < 2; ++tap) {
        injector.key(X11Keymap::ControlL, true);
        injector.key(X11Keymap::ControlR, true);
        injector.key(X11Keymap::ControlL, false);
        injector.key(X11Keymap::ControlR, false);
    }
    ASSERT_TRUE(waitUntil([&] { return log.size() >= 5; }));
    // "double" follows the second release and not the second press. Left Ctrl leaves no entry of
    // its own, and in particular no "interaction".
    EXPECT_EQ(log, QStringList({"hold", "release", "hold", "release", "double"}));
}

TEST(DictationOnX11, PasteLandsInTheFocusedFieldAndTheClipboardComesBack) {
    X11Injector injector;
    if (*x11SkipReason(injector)) {
        GTEST_SKIP() << x11SkipReason(injector);
    }
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // Keystrokes go to whichever window has the focus, so nothing may be posted before the field
    // really has it.
    ASSERT_TRUE(
        waitUntil([&] { return QGuiApplication::focusWindow() == edit.windowHandle() && edit.hasFocus(); }));
    // The focus reader relies on the active window that a window manager normally announces. The
    // test announces it itself and withdraws it at the end.
    injector.setActiveWindow(quint32(edit.winId()));
    QClipboard *systemClipboard = QGuiApplication::clipboard();
    systemClipboard->setText(QStringLiteral("previous"));

    // Two clocks are needed because drive() jumps from sleep to sleep. On a shared clock it could
    // run through the restore delay too, and put the old contents back before the field had read
    // the new text.
    ManualClock clock;        // paces the keystrokes
    ManualClock restoreClock; // times the clipboard restore
    OwnEventWindow ownEvents;
    XTestKeystrokePoster poster(&ownEvents);
    QtClipboardBackend backend;
    DictationClipboard clipboard(backend, restoreClock, restoreClock);
    EwmhWindowFocusReader windows;
    MemoryAccessibilityReader accessibility;
    // Leaves only window facts in the target. Pasting moves the caret, and with a known selection
    // the second paste could be refused as a changed destination; a missing selection counts as no
    // change.
    accessibility.available = false;
    MemorySessionLockState lock;
    DictationInsertion insertion(windows, accessibility, lock,
                                 DictationPasteTransport::withDefaults(poster, clipboard, clock), clock);
    // Captures again on each try until the reader reports the field's window. The target from the
    // last try then serves every paste below.
    ASSERT_TRUE(waitUntil([&] {
        insertion.capture();
        return insertion.target() && insertion.target()->window == edit.winId();
    }));

    // The second paste starts before `restoreClock` has moved, so the restore of the first is
    // still pending and the clipboard still holds the snapshot of "previous".
    for (const QString &text : {QStringLiteral("first words"), QStringLiteral(" more words")}) {
        const auto message =
            drive(insertion.transport.paste(text, insertion.target()->pid, insertion.validator(),
                                            CancelToken(), insertion.pasteChord()),
                  clock);
        EXPECT_EQ(message, std::nullopt);
        // drive() returns once the keys are posted, but the field inserts the text only when it
        // handles the events. Without this wait the next write could replace the clipboard text
        // before it was read.
        ASSERT_TRUE(waitUntil([&] { return edit.text().endsWith(text); })) << edit.text().size();
        EXPECT_TRUE(backend.textReadSinceWrite());
    }
    EXPECT_EQ(edit.text(), QStringLiteral("first words more words"));

    // The short delay is enough because the field's read has been recorded. Without a read the
    // restore would wait for the longer limit.
    restoreClock.advance(DictationClipboard::restoreDelay);
    EXPECT_EQ(systemClipboard->text(), QStringLiteral("previous")) << "the first snapshot comes back";

    // A copy made by the user while the restore waits is kept.
    drive(insertion.transport.paste(QStringLiteral("!"), insertion.target()->pid, insertion.validator(),
                                    CancelToken(), insertion.pasteChord()),
          clock);
    ASSERT_TRUE(waitUntil([&] { return edit.text().endsWith(QLatin1Char('!')); }));
    // Changes the clipboard outside the clipboard class, as another program would, while the
    // restore of "previous" is still waiting.
    systemClipboard->setText(QStringLiteral("user copy"));
    // Moves to the longest time a restore may wait, so one that was still pending would have
    // overwritten the user's copy by now.
    restoreClock.advance(DictationClipboard::restoreLimit);
    EXPECT_EQ(systemClipboard->text(), QStringLiteral("user copy"));
    injector.removeActiveWindow();
}
