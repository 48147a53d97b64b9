/*
 * Checks how buttons show their state, first as plain values and then on screen. The first test
 * feeds enabled, pressed and hovered into ButtonFeedback and reads back two opacities. The others
 * load an IconButton and a RowButton into a window, drive them with mouse events and read the
 * click count from the root item and the tint from the child named hoverFill.
 */
#include "UiTestSupport.h"
#include "platform/ui/ButtonFeedback.h"

#include <QTest>
#include <gtest/gtest.h>

// The rows fix an order of precedence: disabled beats pressed, and pressed beats hovered. An
// enabled IconButton that is both pressed and hovered gives 0.14, not 0.08; disabled in that same
// state it gives 0.0 and an opacity of 0.4.
TEST(ButtonFeedback, HighlightAndOpacityFollowEnabledPressedAndHovered) {
    using Kind = ButtonFeedback::Kind;
    struct Case {
        Kind kind;
        bool enabled, pressed, hovered;
        double fill, opacity;
    };
    const Case cases[] = {
        {Kind::IconButton, true, false, false, 0.0, 1.0}, {Kind::IconButton, true, false, true, 0.08, 1.0},
        {Kind::IconButton, true, true, true, 0.14, 1.0},  {Kind::IconButton, true, true, false, 0.14, 1.0},
        {Kind::IconButton, false, true, true, 0.0, 0.4},  {Kind::RowButton, true, false, false, 0.0, 1.0},
        {Kind::RowButton, true, false, true, 0.05, 1.0},  {Kind::RowButton, true, true, true, 0.10, 1.0},
        {Kind::RowButton, false, true, true, 0.0, 0.4},
    };
    for (const auto &c : cases) {
        // A new object for each row, so that no state carries over from the row before.
        ButtonFeedback feedback;
        feedback.setKind(c.kind);
        feedback.setEnabled(c.enabled);
        feedback.setPressed(c.pressed);
        feedback.setHovered(c.hovered);
        EXPECT_DOUBLE_EQ(feedback.fillOpacity(), c.fill)
            << int(c.kind) << c.enabled << c.pressed << c.hovered;
        EXPECT_DOUBLE_EQ(feedback.opacity(), c.opacity);
    }
}

TEST(IconButton, WholeSquareTakesHoverAndClicksAndDisabledShowsNoHighlight) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            property int clicks: 0
            IconButton {
                objectName: "button"
                x: 20; y: 20
                size: 28
                symbol: "ellipsis"
                textSize: 8
                Accessible.name: "More actions"
                onClicked: parent.clicks++
            }
        })");
    ASSERT_NE(root, nullptr);
    auto *button = ui.harness->find<QQuickItem>(QStringLiteral("button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSizeF(28, 28));
    QQuickWindow *window = ui.harness->window();

    // A corner of the square, well away from the small glyph, hovers and clicks.
    QTest::mouseMove(window, QPoint(21, 21));
    EXPECT_TRUE(button->property("hovered").toBool());
    // The button covers 20 up to 48 on both axes, so 47 is its last whole pixel and the click at
    // 49 below falls outside.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(47, 47));
    EXPECT_EQ(root->property("clicks").toInt(), 1);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(49, 49));
    EXPECT_EQ(root->property("clicks").toInt(), 1);

    button->setEnabled(false);
    auto *fill = button->findChild<QQuickItem *>(QStringLiteral("hoverFill"));
    ASSERT_NE(fill, nullptr);
    // The pointer hovers and presses, yet the fill must stay fully transparent because disabled
    // wins.
    QTest::mouseMove(window, QPoint(30, 30));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(fill->property("color").value<QColor>().alphaF(), 0.0f);
    // The dimming is on the content item, not on the button itself.
    EXPECT_DOUBLE_EQ(button->property("contentItem").value<QQuickItem *>()->opacity(), 0.4);
    // Completes the click that the press began; the count must stay at the 1 from before.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(root->property("clicks").toInt(), 1);
}

TEST(RowButton, PressedTintLiesOverTheLabelWithoutTakingItsClicks) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            property int clicks: 0
            RowButton {
                objectName: "row"
                width: 200; height: 40
                cornerRadius: 10
                onClicked: parent.clicks++
                contentItem: Text { text: "Row"; leftPadding: 12; verticalAlignment: Text.AlignVCenter }
            }
        })");
    ASSERT_NE(root, nullptr);
    auto *row = ui.harness->find<QQuickItem>(QStringLiteral("row"));
    auto *fill = row->findChild<QQuickItem *>(QStringLiteral("hoverFill"));
    ASSERT_NE(fill, nullptr);
    // With the tint stacked above the label, the click below also proves that the tint lets the
    // mouse through to the button.
    EXPECT_GT(fill->z(), row->property("contentItem").value<QQuickItem *>()->z());
    QQuickWindow *window = ui.harness->window();
    QTest::mouseMove(window, QPoint(20, 20));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // QColor keeps alpha at limited precision, so 0.10 need not come back exactly.
    EXPECT_NEAR(fill->property("color").value<QColor>().alphaF(), 0.10, 0.005);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(root->property("clicks").toInt(), 1);
}
