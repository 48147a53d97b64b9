/*
 * Sends key presses straight to a window and checks which of them WindowKeyMonitor reports and
 * which still reach the focused item. The shared screen lays a monitor over a plain item that
 * counts the keys it receives, two text fields and a sheet; the root's handles property decides
 * whether the monitor's handler accepts a key. Further tests cover a second window, a monitor
 * taken out of its window, and mouse clicks passing through.
 */
#include "UiTestSupport.h"
#include "platform/ui/WindowKeyMonitor.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The plain item has the initial focus and is the only one that counts arriving keys, through
// reachedFocus. With handles set to false the monitor still reports a key but does not accept it.
const QByteArray screen = R"(
    import QtQuick
    import Corvane.Ui
    Item {
        id: root
        property bool handles: true
        property int reachedFocus: 0
        WindowKeyMonitor {
            objectName: "monitor"
            anchors.fill: parent
            onKeyPressed: (key) => { if (root.handles) accept() }
        }
        Item {
            objectName: "plain"
            focus: true
            Keys.onPressed: (event) => root.reachedFocus++
        }
        TextInput { objectName: "editor"; width: 100; height: 20 }
        TextInput { objectName: "readOnly"; readOnly: true; width: 100; height: 20 }
        Sheet { objectName: "sheet"; Item { width: 40; height: 40 } }
    })";

enum class Focus { Plain, Editor, ReadOnly, Sheet };

struct KeyCase {
    const char *what;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    Focus focus;
    bool handles;
    int reported; // the PlainKey, or -1 for none
    // Compared only in rows with Focus::Plain, since the other targets do not count their keys.
    bool reachesFocus;
};

// sendEvent delivers before it returns, so callers can read the results on the next line. Building
// the event by hand also allows the auto-repeat flag to be set. No release is sent.
void press(QWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

TEST(WindowKeyMonitor, ReportsPlainKeysAndSwallowsOnlyHandledOnes) {
    using enum PlainKey::Key;
    // Held arrow keys keep reporting, while repeats of Space and Escape are left alone. The keypad
    // modifier does not count as a modifier, but Ctrl, Shift, Alt and Meta keep a key from being
    // reported. An unreported key goes on to the plain item even though handles is true: "space
    // repeat" expects no signal and reachedFocus at 1, whereas "left repeat" expects Left and
    // reachedFocus at 0.
    const KeyCase cases[] = {
        {"space", Qt::Key_Space, Qt::NoModifier, false, Focus::Plain, true, Space, false},
        {"space repeat", Qt::Key_Space, Qt::NoModifier, true, Focus::Plain, true, -1, true},
        {"escape", Qt::Key_Escape, Qt::NoModifier, false, Focus::Plain, true, Escape, false},
        {"escape repeat", Qt::Key_Escape, Qt::NoModifier, true, Focus::Plain, true, -1, true},
        {"left", Qt::Key_Left, Qt::NoModifier, false, Focus::Plain, true, Left, false},
        {"left repeat", Qt::Key_Left, Qt::NoModifier, true, Focus::Plain, true, Left, false},
        {"right on keypad", Qt::Key_Right, Qt::KeypadModifier, true, Focus::Plain, true, Right, false},
        {"unhandled space goes on", Qt::Key_Space, Qt::NoModifier, false, Focus::Plain, false, Space, true},
        {"ctrl+space", Qt::Key_Space, Qt::ControlModifier, false, Focus::Plain, true, -1, true},
        {"shift+left", Qt::Key_Left, Qt::ShiftModifier, false, Focus::Plain, true, -1, true},
        {"alt+right", Qt::Key_Right, Qt::AltModifier, false, Focus::Plain, true, -1, true},
        {"meta+escape", Qt::Key_Escape, Qt::MetaModifier, false, Focus::Plain, true, -1, true},
        {"other key", Qt::Key_A, Qt::NoModifier, false, Focus::Plain, true, -1, true},
        {"space while typing", Qt::Key_Space, Qt::NoModifier, false, Focus::Editor, true, -1, false},
        {"space on read-only text", Qt::Key_Space, Qt::NoModifier, false, Focus::ReadOnly, true, Space,
         false},
        {"left while a sheet is open", Qt::Key_Left, Qt::NoModifier, false, Focus::Sheet, true, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UiFixture ui;
        QObject *root = ui.load(screen);
        ASSERT_NE(root, nullptr);
        root->setProperty("handles", c.handles);
        QQuickWindow *window = ui.harness->window();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        switch (c.focus) {
        case Focus::Plain:
            // The plain item declares focus: true, so it needs no help.
            break;
        case Focus::Editor:
            ui.harness->find<QQuickItem>(QStringLiteral("editor"))->forceActiveFocus();
            break;
        case Focus::ReadOnly:
            ui.harness->find<QQuickItem>(QStringLiteral("readOnly"))->forceActiveFocus();
            break;
        case Focus::Sheet:
            QMetaObject::invokeMethod(ui.harness->find(QStringLiteral("sheet")), "open");
            // Makes sure the sheet holds the keyboard before the key is sent, as the row presumes.
            ASSERT_TRUE(WindowKeyMonitor::popupHasFocus(window));
            break;
        }
        auto *monitor = ui.harness->find<WindowKeyMonitor>(QStringLiteral("monitor"));
        // Created after the focus is set up, so it records only the key sent next.
        QSignalSpy reported(monitor, &WindowKeyMonitor::keyPressed);
        press(window, c.key, c.modifiers, c.autoRepeat);
        if (c.reported < 0) {
            EXPECT_EQ(reported.count(), 0);
        } else {
            // Has to be an assertion that stops the test, because the next line reads the first
            // recorded signal.
            ASSERT_EQ(reported.count(), 1);
            EXPECT_EQ(reported.first().first().toInt(), c.reported);
        }
        if (c.focus == Focus::Plain) {
            EXPECT_EQ(root->property("reachedFocus").toInt(), c.reachesFocus ? 1 : 0);
        }
    }
}

TEST(WindowKeyMonitor, IgnoresOtherWindowsAndStopsWhenRemovedFromItsWindow) {
    UiFixture ui;
    QObject *root = ui.load(screen);
    ASSERT_NE(root, nullptr);
    auto *monitor = ui.harness->find<WindowKeyMonitor>(QStringLiteral("monitor"));
    QSignalSpy reported(monitor, &WindowKeyMonitor::keyPressed);

    QQuickWindow settings;
    settings.show();
    // The monitor belongs to the other window, so a key sent here must not be reported.
    press(&settings, Qt::Key_Space);
    EXPECT_EQ(reported.count(), 0);

    press(ui.harness->window(), Qt::Key_Space);
    EXPECT_EQ(reported.count(), 1);

    // Takes the monitor out of the window without deleting it, so the spy can still show that
    // nothing more is reported.
    monitor->setParentItem(nullptr);
    press(ui.harness->window(), Qt::Key_Space);
    EXPECT_EQ(reported.count(), 1);
    // The press before the removal was accepted by the monitor, so this 1 comes from the last
    // press alone.
    EXPECT_EQ(root->property("reachedFocus").toInt(), 1);
}

// The monitor is declared after the mouse area and fills the same space, so it lies on top, and
// the click has to pass through it to be counted.
TEST(WindowKeyMonitor, LetsClicksThroughToItemsBelow) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            property int clicks: 0
            MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
            WindowKeyMonitor { anchors.fill: parent }
        })");
    ASSERT_NE(root, nullptr);
    QTest::mouseClick(ui.harness->window(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(root->property("clicks").toInt(), 1);
}
