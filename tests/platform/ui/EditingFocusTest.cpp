// A field being edited stays edited, for its page, while a sheet over it has
// the keyboard, and gets the keyboard back when the sheet closes; only focus
// that really moves elsewhere ends the editing.

#include "RunSync.h"
#include "UiTestSupport.h"

#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The root mirrors the editor's attached editing state and counts its changes, so a test can tell
// a state that held throughout from one that went off and came back. The two fields share a focus
// scope, and the sheet stands outside it.
const QByteArray page = R"(
    import QtQuick
    import Corvane.Ui
    Item {
        id: root
        property int changes: 0
        readonly property bool editing: editor.EditingFocus.editing
        FocusScope {
            width: 300
            height: 200
            TextInput {
                id: editor
                objectName: "editor"
                width: 100
                height: 20
                EditingFocus.onEditingChanged: root.changes++
            }
            TextInput { objectName: "other"; y: 30; width: 100; height: 20 }
        }
        Sheet { objectName: "sheet"; Item { width: 40; height: 40 } }
    })";

// What a case may act on while the sheet is open. The pointers are borrowed and hold only for the
// loop pass whose fixture and second window they point to.
struct Scene {
    QQuickItem *editor;
    QQuickItem *other;
    QObject *sheet;
    QQuickWindow *window;
    QQuickWindow *elsewhere; // another window of the app
};

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test goes on.
void activate(QQuickWindow *window) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

struct LendCase {
    const char *what;
    bool editedFirst;                    // the editor has the focus when the sheet opens
    std::function<void(Scene &)> whileOpen; // done while the sheet is open
    bool editingAfter;
    bool editorHasKeyboardAfter;
    int changes; // how often the editing state changed, from the sheet opening on
};

} // namespace

TEST(EditingFocus, ASheetOverTheFieldLendsTheKeyboardAndGivesItBack) {
    // The change counts tell the cases apart. A sheet that merely opens and closes gives 0, since
    // editing holds throughout. Moving the focus or hiding the field gives 1, the end of the
    // editing. Losing the window's activation gives 2: editing goes off and comes back on, so it
    // is true again at the end.
    const LendCase cases[] = {
        {"the sheet closes", true, [](Scene &) {}, true, true, 0},
        {"the sheet hands the focus to another field", true, [](Scene &s) { s.other->forceActiveFocus(); },
         false, false, 1},
        {"the field is hidden behind the sheet", true, [](Scene &s) { s.editor->setVisible(false); }, false,
         false, 1},
        {"the window loses the keyboard while the sheet is open", true,
         [](Scene &s) {
             activate(s.elsewhere);
             EXPECT_FALSE(s.editor->hasActiveFocus());
             activate(s.window);
             // The keyboard is the sheet's again, not the field's behind it.
             EXPECT_FALSE(s.editor->hasActiveFocus());
             EXPECT_TRUE(s.sheet->property("opened").toBool());
         },
         true, true, 2},
        {"the sheet opened over another field", false, [](Scene &) {}, false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UiFixture ui;
        QObject *root = ui.load(page);
        ASSERT_NE(root, nullptr);
        QQuickWindow elsewhere;
        elsewhere.resize(50, 50);
        elsewhere.show();
        activate(&elsewhere);
        Scene scene{ui.harness->find<QQuickItem>(QStringLiteral("editor")),
                    ui.harness->find<QQuickItem>(QStringLiteral("other")), ui.harness->find(QStringLiteral("sheet")),
                    ui.harness->window(), &elsewhere};
        // The second window was active last, so the page's window has to be made active again
        // before one of its fields can hold the keyboard.
        activate(scene.window);
        (c.editedFirst ? scene.editor : scene.other)->forceActiveFocus();
        EXPECT_EQ(root->property("editing").toBool(), c.editedFirst);
        // Focusing the editor above already counted as a change; the cases count only from here.
        root->setProperty("changes", 0);

        QMetaObject::invokeMethod(scene.sheet, "open");
        ASSERT_TRUE(waitUntil([&] { return scene.sheet->property("opened").toBool(); }));
        // The two checks belong together: the keyboard has left the field, while its editing state
        // is still what it was before the sheet opened.
        EXPECT_FALSE(scene.editor->hasActiveFocus());
        EXPECT_EQ(root->property("editing").toBool(), c.editedFirst);
        c.whileOpen(scene);
        QMetaObject::invokeMethod(scene.sheet, "close");
        ASSERT_TRUE(waitUntil([&] { return !scene.sheet->property("visible").toBool(); }));
        // Lets events still queued from the closing run, so that the state read below is the
        // settled one.
        QCoreApplication::processEvents();

        EXPECT_EQ(root->property("editing").toBool(), c.editingAfter);
        EXPECT_EQ(scene.editor->hasActiveFocus(), c.editorHasKeyboardAfter);
        EXPECT_EQ(root->property("changes").toInt(), c.changes);
    }
}

// The counterpart without a sheet: a move to the neighbouring field ends the editing at once, with
// no waiting between the focus call and the check.
TEST(EditingFocus, FocusMovingToAnotherFieldEndsTheEditing) {
    UiFixture ui;
    QObject *root = ui.load(page);
    ASSERT_NE(root, nullptr);
    QQuickWindow *window = ui.harness->window();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *editor = ui.harness->find<QQuickItem>(QStringLiteral("editor"));
    editor->forceActiveFocus();
    EXPECT_TRUE(root->property("editing").toBool());
    ui.harness->find<QQuickItem>(QStringLiteral("other"))->forceActiveFocus();
    EXPECT_FALSE(root->property("editing").toBool());
    editor->forceActiveFocus();
    EXPECT_TRUE(root->property("editing").toBool());
    // The counter is not reset in this test, so it holds all three changes: on, off and on again.
    EXPECT_EQ(root->property("changes").toInt(), 3);
}
