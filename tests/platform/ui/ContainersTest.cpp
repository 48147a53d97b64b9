/*
 * Opens the kit's Alert, Popover and PopupMenu in a test window and checks what they report and
 * where they end up. The alert and menu tests wait with waitUntil for the opened or visible
 * property before they go on, since opening and closing need not be finished when the call
 * returns. Positions are compared in scene coordinates, which are also what the simulated mouse
 * clicks use.
 */
#include "RunSync.h"
#include "UiTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Opens the same alert twice, cancelling first and confirming second, so it also shows that a
// closed alert can be opened again.
TEST(Alert, ConfirmAndCancelCloseAndReportAndDestructiveConfirmIsRed) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            id: root
            property string outcome
            property alias alert: alert
            Alert {
                id: alert
                title: "Delete this note?"
                message: "It moves to the trash."
                confirmText: "Delete"
                cancelText: "Cancel"
                destructive: true
                onConfirmed: root.outcome = "confirmed"
                onCancelled: root.outcome = "cancelled"
            }
        })");
    ASSERT_NE(root, nullptr);
    auto *alert = root->property("alert").value<QObject *>();
    struct Case {
        const char *button;
        const char *outcome;
    };
    for (const Case c : {Case{"alertCancel", "cancelled"}, Case{"alertConfirm", "confirmed"}}) {
        // Starts each pass with no outcome, so that the value read after the click was set by that
        // click.
        root->setProperty("outcome", QString());
        QMetaObject::invokeMethod(alert, "open");
        // The click position is computed from the button's place in the scene, so the alert has to
        // be fully open before it is measured.
        ASSERT_TRUE(waitUntil([&] { return alert->property("opened").toBool(); }));
        auto *button = alert->findChild<QQuickItem *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        if (QByteArray(c.button) == "alertConfirm") {
            // rgb() leaves out the alpha, so only the colour itself is compared with the theme's.
            EXPECT_EQ(button->property("fill").value<QColor>().rgb(), ui.theme.colors()->destructive().rgb());
        }
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(ui.harness->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        EXPECT_EQ(root->property("outcome").toString(), QString::fromLatin1(c.outcome));
        // The outcome is there as soon as the click returns, but the closing is waited for. The
        // next pass must not open an alert that is still on its way out.
        EXPECT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
    }
}

TEST(Popover, HangsBelowItsParentWithTheArrowAtTheCentre) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            property alias popover: popover
            Rectangle {
                objectName: "anchor"
                x: 150; y: 20; width: 40; height: 24
                Popover {
                    id: popover
                    Item { implicitWidth: 160; implicitHeight: 60 }
                }
            }
        })");
    ASSERT_NE(root, nullptr);
    auto *popover = root->property("popover").value<QObject *>();
    QMetaObject::invokeMethod(popover, "open");
    auto *arrow = ui.harness->find<QQuickItem>(QStringLiteral("popoverArrow"));
    auto *anchor = ui.harness->find<QQuickItem>(QStringLiteral("anchor"));
    ASSERT_NE(arrow, nullptr);
    const QPointF tip = arrow->mapToScene(QPointF(arrow->width() / 2, arrow->height() / 2));
    // The anchor spans 150 to 190 across and ends at 44 down, so the arrow's centre has to be
    // within 1 of x 170 and below y 44. The anchor's own x and y serve as scene coordinates here
    // because its parent is the root item, which has to sit at the window's origin.
    EXPECT_NEAR(tip.x(), anchor->x() + anchor->width() / 2, 1);
    EXPECT_GT(tip.y(), anchor->y() + anchor->height());
}

// The entries come from a model: setting the root's entries property changes the Instantiator's
// objects, and its two handlers insert them into the menu or take them out. The width is checked
// at first opening, after an entry was added while closed, and after one grew while open.
TEST(PopupMenu, IsAsWideAsItsWidestEntryAlsoOneAddedOrLengthenedLater) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            id: root
            property alias menu: menu
            property var entries: ["Open Corvane", "Quit Corvane"]
            PopupMenu {
                id: menu
                Instantiator {
                    model: root.entries
                    delegate: PopupMenuItem {
                        required property var modelData
                        required property int index
                        objectName: "entry" + index
                        text: modelData
                    }
                    onObjectAdded: (index, object) => menu.insertItem(index, object)
                    onObjectRemoved: (index, object) => menu.removeItem(object)
                }
            }
        })",
                            QSize(900, 400));
    ASSERT_NE(root, nullptr);
    auto *menu = root->property("menu").value<QObject *>();
    const QString longEntry = QStringLiteral(
        "Allow Corvane to use your microphone in your desktop\u2019s privacy or sound settings.");
    // Every entry's text fits in the menu.
    const auto fits = [&] {
        // Walks entry0, entry1 and so on until a name is not found. A menu without entries returns
        // false, so an empty menu cannot pass for one that fits.
        for (int i = 0;; ++i) {
            QQuickItem *entry = ui.harness->findVisual(QStringLiteral("entry%1").arg(i));
            if (!entry) {
                return i > 0;
            }
            const double room = entry->width();
            // Half a pixel is allowed for rounding. An entry with no width at all counts as a
            // failure too, even if its implicit width is also 0.
            if (entry->implicitWidth() > room + 0.5 || room <= 0) {
                ADD_FAILURE() << entry->property("text").toString().toStdString() << ": "
                              << entry->implicitWidth() << " wide in " << room;
                return false;
            }
        }
    };
    const auto open = [&] {
        QMetaObject::invokeMethod(menu, "open");
        return waitUntil([&] { return menu->property("opened").toBool(); });
    };
    ASSERT_TRUE(open());
    EXPECT_TRUE(fits());
    QMetaObject::invokeMethod(menu, "close");
    // The menu must be out of sight before the entries change, or the next step would test a
    // change while it is still showing.
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));

    // An entry that comes while the menu is closed (a recording's error line).
    root->setProperty("entries",
                      QStringList{QStringLiteral("Open Corvane"), longEntry, QStringLiteral("Quit Corvane")});
    ASSERT_TRUE(open());
    // The first list had only entry0 and entry1, so the appearance of entry2 shows that the new
    // list has reached the menu. The short wait after it gives the layout time to settle.
    ASSERT_TRUE(waitUntil([&] { return ui.harness->findVisual(QStringLiteral("entry2")) != nullptr; }));
    QTest::qWait(50);
    EXPECT_TRUE(fits());

    // And one that lengthens while it is open.
    root->setProperty("entries", QStringList{QStringLiteral("Open Corvane"), longEntry + longEntry.left(20),
                                             QStringLiteral("Quit Corvane")});
    // This list has three entries like the one before, so there is no new name to wait for and a
    // fixed delay has to do. The middle entry is 20 characters longer and is still the widest.
    QTest::qWait(50);
    EXPECT_TRUE(fits());
}

// A menu opened below a button near the window's edge (the player's speed menu
// at the bottom, a row's menu at the right) shows whole inside the window.
TEST(PopupMenu, OpensInsideTheWindowNearItsEdges) {
    struct Case {
        const char *name;
        QPointF button;
    };
    // The window is 600 by 400. A button at (560, 370) starts 40 from the right edge and 30 from
    // the bottom, so a menu of six entries cannot simply hang below it.
    const Case cases[] = {
        {"bottom", {150, 370}},
        {"bottom right", {560, 370}},
        {"right", {560, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture ui;
        QObject *root = ui.load(QStringLiteral(R"(
            import QtQuick
            import Corvane.Ui
            Item {
                property alias menu: menu
                MenuButton {
                    objectName: "button"
                    x: %1; y: %2
                    menu: menu
                    contentItem: Rectangle { implicitWidth: 30; implicitHeight: 20 }
                    PopupMenu {
                        id: menu
                        PopupMenuItem { text: "0.5x" }
                        PopupMenuItem { text: "0.75x" }
                        PopupMenuItem { text: "1x" }
                        PopupMenuItem { text: "1.25x" }
                        PopupMenuItem { text: "1.5x" }
                        PopupMenuItem { text: "2x" }
                    }
                }
            })")
                                    .arg(c.button.x())
                                    .arg(c.button.y())
                                    .toUtf8(),
                                QSize(600, 400));
        ASSERT_NE(root, nullptr);
        auto *menu = root->property("menu").value<QObject *>();
        auto *button = ui.harness->find<QQuickItem>(QStringLiteral("button"));
        // Opens the menu by clicking its button instead of calling open, so that the position the
        // MenuButton gives it is what gets tested.
        QTest::mouseClick(ui.harness->window(), Qt::LeftButton, Qt::NoModifier,
                          button->mapToScene(QPointF(10, 10)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
        // The background is measured because it shows the area the menu really covers in the
        // window.
        auto *drawn = menu->property("background").value<QQuickItem *>();
        ASSERT_NE(drawn, nullptr);
        const QRectF placed = drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height()));
        EXPECT_TRUE(QRectF(0, 0, 600, 400).contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        // Whole, not squeezed in: every entry shows.
        EXPECT_GE(placed.height(), menu->property("implicitHeight").toReal() - 0.5);
        // Without the two size checks a menu shrunk to the space left at the edge would pass the
        // containment check above.
        EXPECT_GE(placed.width(), menu->property("implicitWidth").toReal() - 0.5);
    }
}
