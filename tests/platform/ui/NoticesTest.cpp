/*
 * Loads small QML scenes and checks two notices through the live item tree. Each root exposes the
 * notice's switch as an alias property; the test sets it on the root, then reads visibility,
 * geometry and colours from items found by object name. The offline notice is checked straight
 * after each write, while the retry capsule is polled until it settles.
 */
#include "RunSync.h"
#include "UiTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(OfflineNotice, ShowsOnlyWhileOfflineAndFollowsTheScheme) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Column {
            width: 400
            property alias offline: notice.offline
            OfflineNotice {
                id: notice
                objectName: "notice"
                width: parent.width
                text: "You’re offline."
            }
        })");
    ASSERT_NE(root, nullptr);
    auto *notice = ui.harness->find<QQuickItem>(QStringLiteral("notice"));
    EXPECT_FALSE(notice->isVisible());
    // Hidden must also mean no implicit height, so a parent that sizes itself from implicit
    // heights leaves no gap.
    EXPECT_EQ(notice->implicitHeight(), 0);

    root->setProperty("offline", true);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_GT(notice->implicitHeight(), 18);
    auto *fill = notice->findChild<QQuickItem *>(QStringLiteral("noticeFill"));
    EXPECT_EQ(fill->property("radius").toDouble(), 10);
    EXPECT_NEAR(fill->property("color").value<QColor>().alphaF(), 0.08, 0.005);
    auto *text = notice->findChild<QQuickItem *>(QStringLiteral("noticeText"));
    // rgb() leaves alpha out, so this compares the colour channels alone.
    EXPECT_EQ(text->property("color").value<QColor>().rgb(), ThemeColors::accentBlueOnLight.rgb());

    // The fill and text items found above are kept across the switch, so their colours have to
    // update in place.
    ui.setDark(true);
    EXPECT_NEAR(fill->property("color").value<QColor>().alphaF(), 0.18, 0.005);
    EXPECT_EQ(text->property("color").value<QColor>().rgb(), ThemeColors::accentBlueOnDark.rgb());

    root->setProperty("offline", false);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(notice->implicitHeight(), 0);
}

TEST(ServiceRetryNotice, AppearsWhileSlowAndLetsClicksThrough) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            property int toolbarClicks: 0
            property alias slow: notice.slow
            MouseArea { anchors.fill: parent; onClicked: parent.toolbarClicks++ }
            ServiceRetryNotice {
                id: notice
                anchors.fill: parent
                text: "Taking longer than usual, we’ll keep trying."
            }
        })");
    ASSERT_NE(root, nullptr);
    auto *capsule = ui.harness->find<QQuickItem>(QStringLiteral("retryCapsule"));
    EXPECT_FALSE(capsule->isVisible());

    root->setProperty("slow", true);
    // Waits for the resting place as well as full opacity, because the click point below is worked
    // out from y.
    EXPECT_TRUE(waitUntil([&] { return capsule->y() == 10.0 && capsule->opacity() == 1.0; }));
    EXPECT_TRUE(capsule->isVisible());
    EXPECT_EQ(capsule->opacity(), 1.0);
    EXPECT_NEAR(capsule->x() + capsule->width() / 2, 200, 1);

    // The MouseArea is the earlier sibling and so lies beneath the notice: the counter reaches 1
    // only if the capsule lets the click through.
    const QPoint onCapsule(200, int(capsule->y() + capsule->height() / 2));
    QTest::mouseClick(ui.harness->window(), Qt::LeftButton, Qt::NoModifier, onCapsule);
    EXPECT_EQ(root->property("toolbarClicks").toInt(), 1);

    root->setProperty("slow", false);
    EXPECT_TRUE(waitUntil([&] { return !capsule->isVisible(); }));
}
