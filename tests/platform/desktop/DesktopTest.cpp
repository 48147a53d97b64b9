/*
 * Tests the X11 side of the desktop layer: recognising the program's own keystrokes, turning raw
 * input into shortcut events, following the active window, and borrowing and restoring the
 * clipboard. The first test runs on a manual clock; the others need a live X server and skip
 * without one. An injector plays the user or the window manager, and tests wait for the effects to
 * come back through the server. In the monitor tests the poster and the monitor share one
 * OwnEventWindow, through which posted keystrokes are recognised as the program's own.
 */
#include "X11TestSupport.h"

#include "platform/async/ManualClock.h"
#include "platform/desktop/EwmhWindowFocusReader.h"
#include "platform/desktop/OwnEventWindow.h"
#include "platform/desktop/QtClipboardBackend.h"
#include "platform/desktop/X11Keymap.h"
#include "platform/desktop/XInputGlobalMonitor.h"
#include "platform/desktop/XTestKeystrokePoster.h"

#include "RunSync.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body. In a
// helper it would leave just the helper, and the test would run on.
#define SKIP_WITHOUT_X11(injector)                                                                           \
    if (*x11SkipReason(injector)) {                                                                          \
        GTEST_SKIP() << x11SkipReason(injector);                                                             \
    }

TEST(OwnEventWindow, ConsumesArmedKeystrokesOnceAndUntilTheyExpire) {
    ManualClock clock;
    OwnEventWindow window(clock, 200ms);
    window.arm(37, true);
    window.arm(37, false);
    // The first call takes the entry for the release of 37 and the second finds none left. The
    // press of 37 is an entry of its own and is still there for the next check.
    EXPECT_FALSE(window.consume(37, false) && window.consume(37, false)) << "each entry is used once";
    EXPECT_TRUE(window.consume(37, true));
    EXPECT_FALSE(window.consume(55, true)) << "another key is user input";

    window.arm(55, true);
    // The clock moves by exactly the lifetime, so an entry aged 200 ms of 200 ms already counts as
    // expired.
    clock.advance(200ms);
    EXPECT_FALSE(window.consume(55, true)) << "an entry that was never seen expires";
    // Expired entries are removed, not just refused, so entries that were never matched do not
    // pile up.
    EXPECT_TRUE(window.isEmpty());
}

namespace {

// What one injected sequence should look like when it comes back.
struct Expected {
    InputEvent::Type type;
    int keyCode;
    quint64 flags;
    // Defaults to false so that rows for ordinary user input can leave it out.
    bool own = false;
};

struct MonitorCase {
    const char *name;
    // Events sent through the injector count as the user's, those sent through the poster as the
    // program's own.
    std::function<void(X11Injector &, XTestKeystrokePoster &)> inject;
    std::vector<Expected> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const MonitorCase &c, std::ostream *os) {
    *os << c.name;
}

class XInputMonitorSequences : public ::testing::TestWithParam<MonitorCase> {};

// The right Alt key sets the general Option bit and the bit for its side together, so code that
// asks for either one sees the key.
const quint64 kRightAltFlags = InputFlags::Option | InputFlags::RightOptionDevice;
using T = InputEvent::Type;

} // namespace

// Every sequence ends with Escape, so that events which must not come back
// (the wheel, autorepeats) are known to be absent once Escape arrives.
TEST_P(XInputMonitorSequences, RawInputBecomesShortcutEvents) {
    X11Injector injector;
    SKIP_WITHOUT_X11(injector);
    // Generous here: a loaded CI machine may take longer than a desktop to hand the events back.
    OwnEventWindow ownEvents(SystemClock::shared(), 2s);
    XInputGlobalMonitor monitor(&ownEvents);
    std::vector<InputEvent> events;
    monitor.setHandler([&](const InputEvent &e) { events.push_back(e); });
    ASSERT_TRUE(monitor.install());
    // A second install() must also not deliver events twice, which the exact count below would
    // show.
    ASSERT_TRUE(monitor.install()) << "install is idempotent";
    XTestKeystrokePoster poster(&ownEvents);
    ASSERT_TRUE(poster.prepare());

    GetParam().inject(injector, poster);
    injector.tap(X11Keymap::Escape);
    std::vector<Expected> expected = GetParam().expected;
    // The tap presses and releases Escape, but one event is expected: releases of ordinary keys
    // are not reported, in contrast to modifiers, whose release is a FlagsChanged.
    expected.push_back({T::KeyDown, InputKeyCode::Escape, 0});

    // The wait accepts more events than expected so that a surplus fails the exact comparison
    // next. That comparison also keeps the loop's indexing within both vectors.
    ASSERT_TRUE(waitUntil([&] { return events.size() >= expected.size(); }));
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].keyCode, expected[i].keyCode);
        EXPECT_EQ(events[i].flags, expected[i].flags);
        EXPECT_EQ(events[i].ownEvent, expected[i].own);
        EXPECT_GT(events[i].timestampNs, 0);
    }
    monitor.stop();
    EXPECT_FALSE(monitor.isInstalled());
}

INSTANTIATE_TEST_SUITE_P(
    X11, XInputMonitorSequences,
    ::testing::Values(MonitorCase{"RightCtrlIsTheFnKey",
                                  [](X11Injector &x, XTestKeystrokePoster &) { x.tap(X11Keymap::ControlR); },
                                  {{T::FlagsChanged, InputKeyCode::Fn, InputFlags::Fn},
                                   {T::FlagsChanged, InputKeyCode::Fn, 0}}},
                      MonitorCase{"RightAltIsTheRightOptionKey",
                                  [](X11Injector &x, XTestKeystrokePoster &) { x.tap(X11Keymap::AltR); },
                                  {{T::FlagsChanged, InputKeyCode::RightOption, kRightAltFlags},
                                   {T::FlagsChanged, InputKeyCode::RightOption, 0}}},
                      MonitorCase{"LeftModifiersAndALetter",
                                  [](X11Injector &x, XTestKeystrokePoster &) {
                                      // FlagsChanged carries the modifiers held after the change:
                                      // Shift, then Shift with Control, then Shift again, then 0.
                                      // The letter in between carries both. Six key transitions
                                      // give five events, because the letter's release is not
                                      // reported.
                                      x.key(X11Keymap::ShiftL, true);
                                      x.key(X11Keymap::ControlL, true);
                                      x.tap(0x61);
                                      x.key(X11Keymap::ControlL, false);
                                      x.key(X11Keymap::ShiftL, false);
                                  },
                                  {{T::FlagsChanged, 0, InputFlags::Shift},
                                   {T::FlagsChanged, 0, InputFlags::Shift | InputFlags::Control},
                                   {T::KeyDown, 0, InputFlags::Shift | InputFlags::Control},
                                   {T::FlagsChanged, 0, InputFlags::Shift},
                                   {T::FlagsChanged, 0, 0}}},
                      MonitorCase{"AutorepeatIsNotANewPress",
                                  [](X11Injector &x, XTestKeystrokePoster &) {
                                      x.key(0x61, true);
                                      // A second press with no release in between is what a held
                                      // key looks like, so it must add nothing to the single
                                      // KeyDown.
                                      x.key(0x61, true);
                                      x.key(0x61, false);
                                  },
                                  {{T::KeyDown, 0, 0}}},
                      MonitorCase{"TheWheelNeverCounts",
                                  [](X11Injector &x, XTestKeystrokePoster &) {
                                      // X11 reports wheel movement as buttons 4 to 7, which must
                                      // vanish. The remaining 1, 3, 2 and 8 arrive in that order
                                      // as left, right, other and other, and releases are not
                                      // reported, so sixteen transitions leave four events.
                                      for (int button : {4, 5, 6, 7, 1, 3, 2, 8}) {
                                          x.button(button, true);
                                          x.button(button, false);
                                      }
                                  },
                                  {{T::LeftMouseDown, 0, 0},
                                   {T::RightMouseDown, 0, 0},
                                   {T::OtherMouseDown, 0, 0},
                                   {T::OtherMouseDown, 0, 0}}},
                      MonitorCase{"OwnPasteKeystrokesCarryTheMarker",
                                  [](X11Injector &x, XTestKeystrokePoster &poster) {
                                      // The posted Control does not enter the reported flags: they
                                      // stay 0 even for the V pressed while it is down. Each
                                      // posted keystroke is matched once, so the user's Control
                                      // that follows is unmarked and sets its flag as usual.
                                      poster.post(KeystrokePoster::Key::Control, true);
                                      poster.post(KeystrokePoster::Key::V, true);
                                      poster.post(KeystrokePoster::Key::V, false);
                                      poster.post(KeystrokePoster::Key::Control, false);
                                      x.tap(X11Keymap::ControlL); // the user's own Ctrl afterwards is input
                                  },
                                  {{T::FlagsChanged, 0, 0, true},
                                   {T::KeyDown, 0, 0, true},
                                   {T::FlagsChanged, 0, 0, true},
                                   {T::FlagsChanged, 0, InputFlags::Control},
                                   {T::FlagsChanged, 0, 0}}}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// The hold key and the paste work through the X server DISPLAY names: an X11
// session's, or XWayland's in a Wayland session (where they reach the X11
// applications); without one they refuse.
TEST(XInputMonitor, WorksThroughTheXServerOfTheSessionAndRefusesWithoutOne) {
    X11Injector injector;
    SKIP_WITHOUT_X11(injector);
    // The environment is shared by the whole process, so both variables are saved here and put
    // back at the end for the tests that follow.
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    struct Case {
        const char *name;
        const char *waylandDisplay;
        QByteArray display;
        bool works;
    };
    // The outcome follows DISPLAY, not WAYLAND_DISPLAY: the last two rows have the same Wayland
    // value and differ only in whether an X server is named.
    const Case cases[] = {
        {"x11 session", "", savedDisplay, true},
        {"wayland session with xwayland", "wayland-0", savedDisplay, true},
        {"wayland session without xwayland", "wayland-0", "", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        qputenv("WAYLAND_DISPLAY", row.waylandDisplay);
        qputenv("DISPLAY", row.display);
        // Monitor and poster are created anew for each row, so that no connection made under an
        // earlier DISPLAY is reused.
        XInputGlobalMonitor monitor;
        EXPECT_EQ(monitor.install(), row.works);
        XTestKeystrokePoster poster;
        EXPECT_EQ(poster.hasAccess(), row.works);
    }
    qputenv("DISPLAY", savedDisplay);
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing. Checking isNull() restores the first case as unset.
    if (savedWayland.isNull()) {
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("WAYLAND_DISPLAY", savedWayland);
    }
}

TEST(EwmhWindowFocusReader, ReadsTheActiveWindowAndReportsActivations) {
    X11Injector injector;
    SKIP_WITHOUT_X11(injector);
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    EwmhWindowFocusReader reader;
    int activations = 0;
    reader.setActivationHandler([&] { ++activations; });

    // The injector takes the window manager's part by announcing the active window itself, so the
    // test does not depend on one running.
    injector.setActiveWindow(quint32(first.winId()));
    std::optional<ActiveWindow> active;
    // The lambda also stores the reading it accepts, so active holds a value when the next lines
    // dereference it.
    ASSERT_TRUE(
        waitUntil([&] { return (active = reader.activeWindow()) && active->window == first.winId(); }));
    EXPECT_EQ(active->pid, qint32(getpid()));
    EXPECT_FALSE(active->wmClassInstance.isEmpty());
    EXPECT_EQ(active->appIdentity(), active->wmClassInstance) << "no desktop-file id: the WM_CLASS instance";

    injector.setActiveWindow(quint32(second.winId()));
    ASSERT_TRUE(waitUntil([&] { return activations > 0; }));
    EXPECT_EQ(reader.activeWindow()->window, quint32(second.winId()));

    injector.setActiveWindow(0);
    ASSERT_TRUE(waitUntil([&] { return !reader.activeWindow().has_value(); })) << "None is no window";
    // The active-window property lives on the root window and would outlast this test, so it is
    // deleted and not left at None.
    injector.removeActiveWindow();
}

TEST(QtClipboardBackend, WritesConcealedTextNotesTheFirstReadAndRestores) {
    X11Injector injector;
    SKIP_WITHOUT_X11(injector);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QtClipboardBackend backend;
    int reads = 0;
    backend.setReadHandler([&] { ++reads; });

    // value_or() turns a missing snapshot into an empty list, so the size assertion fails cleanly
    // where a dereference would not.
    const QList<ClipboardItem> snapshot = backend.snapshot().value_or(QList<ClipboardItem>());
    ASSERT_EQ(snapshot.size(), 1);
    // TARGETS is the X11 selection's own list of formats, not content, so it has no place in
    // something that will be written back.
    EXPECT_FALSE(snapshot.first().contains(QStringLiteral("TARGETS")));
    EXPECT_EQ(snapshot.first().value(QStringLiteral("text/plain")), QByteArray("before"));
    EXPECT_EQ(reads, 0) << "the snapshot is not a read";

    const qint64 before = backend.changeCount();
    ASSERT_TRUE(backend.writeConcealedText(QStringLiteral("dictated")));
    EXPECT_EQ(backend.changeCount(), before + 1);
    const QMimeData *written = clipboard->mimeData();
    // This hint asks clipboard managers that honour it to keep the text out of their history.
    EXPECT_EQ(written->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    for (const QString &marker : ClipboardBackend::markerTypes()) {
        EXPECT_TRUE(written->hasFormat(marker));
    }
    // Reading the hint and asking for formats above did not count: it takes a fetch of the text
    // itself to mark it as read.
    EXPECT_FALSE(backend.textReadSinceWrite());
    EXPECT_EQ(clipboard->text(), QStringLiteral("dictated"));
    // A second fetch makes the count below meaningful: two reads of the text, one call of the
    // handler.
    clipboard->text();
    EXPECT_TRUE(backend.textReadSinceWrite());
    EXPECT_EQ(reads, 1) << "only the first read is reported";

    backend.restore(snapshot);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    // The one item here has no formats at all. Restoring it must still clear the text that was
    // there.
    backend.restore({ClipboardItem()});
    EXPECT_TRUE(clipboard->text().isEmpty()) << "nothing to restore leaves the clipboard empty";

    const qint64 afterRestore = backend.changeCount();
    clipboard->setText(QStringLiteral("someone else"));
    EXPECT_GT(backend.changeCount(), afterRestore) << "another write counts as a change";
}

// Contents past the snapshot limit can't be put back whole: no snapshot at
// all rather than a part that would replace them.
TEST(QtClipboardBackend, ContentsTooLargeToSnapshotWholeGiveNone) {
    X11Injector injector;
    SKIP_WITHOUT_X11(injector);
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *large = new QMimeData;
    large->setText(QStringLiteral("caption"));
    // One byte over the limit in a single format is enough. The caption alone would fit, but
    // saving just that would lose the image on restore.
    large->setData(QStringLiteral("image/png"), QByteArray(QtClipboardBackend::kSnapshotByteLimit + 1, 'x'));
    // The clipboard takes ownership of large, so it must not be deleted here.
    clipboard->setMimeData(large);
    QtClipboardBackend backend;
    EXPECT_FALSE(backend.snapshot().has_value());

    // The same backend has to succeed again once the contents are small: a refused snapshot leaves
    // nothing behind that blocks later ones.
    clipboard->setText(QStringLiteral("small"));
    const auto small = backend.snapshot();
    ASSERT_TRUE(small.has_value());
    ASSERT_EQ(small->size(), 1);
    EXPECT_EQ(small->first().value(QStringLiteral("text/plain")), QByteArray("small"));
}
