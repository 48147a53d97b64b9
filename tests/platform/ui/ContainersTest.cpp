#include "RunSync.h"
#include "UiTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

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
        root->setProperty("outcome", QString());
        QMetaObject::invokeMethod(alert, "open");
        ASSERT_TRUE(waitUntil([&] { return alert->property("opened").toBool(); }));
        auto *button = alert->findChild<QQuickItem *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        if (QByteArray(c.button) == "alertConfirm") {
            EXPECT_EQ(button->property("fill").value<QColor>().rgb(), ui.theme.colors()->destructive().rgb());
        }
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(ui.harness->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        EXPECT_EQ(root->property("outcome").toString(), QString::fromLatin1(c.outcome));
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
    EXPECT_NEAR(tip.x(), anchor->x() + anchor->width() / 2, 1);
    EXPECT_GT(tip.y(), anchor->y() + anchor->height());
}
