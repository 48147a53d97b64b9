// The kit's controls as a keyboard user meets them: the focus ring when the
// focus came from the keyboard (and none after a click), Return and Space on
// the focused button, the links of a styled sentence in the Tab chain; and
// where windows open on a small screen.
#include "UiTestSupport.h"
#include "platform/ui/RichTextLinks.h"
#include "platform/ui/WindowPlacement.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every kit control, each in a cell with room around it for a ring; the
// window's Return (the screen's default action) is counted.
const QByteArray kControls = R"(
    import QtQuick
    import Corvane.Ui
    Rectangle {
        color: Theme.colors.background
        property int defaultActions: 0
        property int pushes: 0
        property int icons: 0
        property int rows: 0
        property int menus: 0
        property string link: ""
        focus: true
        Keys.onReturnPressed: defaultActions++
        Grid {
            x: 12; y: 12
            columns: 4
            spacing: 16
            PushButton { objectName: "pushButton"; text: "Skip"; onClicked: pushes++ }
            PushButton { objectName: "prominentButton"; text: "Continue"; prominent: true }
            IconButton { objectName: "iconButton"; symbol: "ellipsis"; Accessible.name: "More"; onClicked: icons++ }
            RowButton {
                objectName: "rowButton"
                width: 120; height: 30
                onClicked: rows++
                contentItem: PlainText { text: "Row"; leftPadding: 10; verticalAlignment: Text.AlignVCenter }
            }
            MenuButton {
                objectName: "menuButton"
                onClicked: menus++
                contentItem: HoverTarget { PlainText { text: "Menu" } }
            }
            Toggle { objectName: "toggle"; text: "Switch" }
            Picker { objectName: "picker"; model: ["One", "Two"] }
            RichLabel {
                objectName: "richLabel"
                width: 150
                text: "Read the <a href=\"https://example.com/terms\">Terms</a> and <a href=\"https://example.com/privacy\">Privacy</a>."
                onLinkActivated: (target) => link = target
            }
        }
    })";

// Pixels of `image` within `area` near the colour `accent`.
int accentPixels(const QImage &image, const QRect &area, const QColor &accent) {
    // The area is clamped to the image, so a margin reaching past the window's edge is harmless.
    // Each channel may differ by up to 23, which lets in slightly blended pixels: for an accent
    // red of 100, values from 77 to 123 match. The area is in scene coordinates and the image in
    // pixels, so they line up at a device pixel ratio of 1.
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - accent.red()) < 24 && std::abs(pixel.green() - accent.green()) < 24 &&
                std::abs(pixel.blue() - accent.blue()) < 24) {
                ++count;
            }
        }
    }
    return count;
}

// Gives `control` the focus as a user does: with Tab (the keyboard) or as a
// click leaves it.
void focusFrom(QQuickItem *control, Qt::FocusReason reason) {
    QQuickWindow *window = control->window();
    // Focus events reach the items of the active window only.
    if (!window->isActive()) {
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The screen takes the focus back first (a control keeps the reason it
    // got the focus for as long as it has it).
    window->contentItem()->childItems().constFirst()->forceActiveFocus(Qt::OtherFocusReason);
    // The control has to start without the focus, otherwise the reason passed in would not take
    // effect.
    EXPECT_FALSE(control->hasActiveFocus());
    // Only the Tab reason goes through real key presses; any other is set directly on the control.
    if (reason != Qt::TabFocusReason) {
        control->forceActiveFocus(reason);
        return;
    }
    // Stops at the first press that brings the control the focus. The limit of 20 keeps a control
    // that Tab cannot reach from looping forever; it is then left without focus, for the caller to
    // notice.
    for (int presses = 0; presses < 20 && !control->hasActiveFocus(); ++presses) {
        QTest::keyClick(window, Qt::Key_Tab);
    }
}

// The item's rectangle in the scene, rounded outwards to whole pixels and grown by the margin on
// each side. An item of 28 by 28 at (12, 12) with margin 5 gives 38 by 38 at (7, 7).
QRect areaOf(QQuickItem *item, int margin) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
        .toAlignedRect()
        .adjusted(-margin, -margin, margin, margin);
}

} // namespace

// Takes three pictures of each control: without focus, focused as by a click, and focused with
// Tab. It compares the number of accent-coloured pixels in them instead of exact images, so a
// control that is itself painted in the accent colour is judged by the difference.
TEST(KeyboardFocus, EveryKitControlDrawsItsRingForKeyboardFocusOnlyInLightAndDark) {
    const char *const controls[] = {"pushButton", "prominentButton", "iconButton", "rowButton",
                                    "menuButton", "toggle",          "picker",     "link0"};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UiFixture ui(dark);
        ASSERT_NE(ui.load(kControls, QSize(560, 160)), nullptr);
        const QColor accent = ui.theme.colors()->accent();
        QQuickWindow *window = ui.harness->window();
        // link0 is one of the items that richLabel provides for its links, so it is looked up like
        // the controls named in the QML.
        for (const char *name : controls) {
            SCOPED_TRACE(name);
            QQuickItem *control = ui.harness->findVisual(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr);
            // A margin of 5 takes in a ring drawn outside the control. The grid leaves 16 between
            // its cells, so the margins of neighbours do not meet.
            const QRect area = areaOf(control, 5);
            // Parks the focus on the screen itself, so that the first picture shows the control
            // without it.
            window->contentItem()->childItems().constFirst()->forceActiveFocus();
            const int unfocused = accentPixels(window->grabWindow(), area, accent);
            focusFrom(control, Qt::MouseFocusReason);
            ASSERT_TRUE(control->hasActiveFocus());
            const int clicked = accentPixels(window->grabWindow(), area, accent);
            focusFrom(control, Qt::TabFocusReason);
            const int keyboard = accentPixels(window->grabWindow(), area, accent);
            ASSERT_TRUE(control->hasActiveFocus()) << "Tab does not reach it";
            // The ring's two pixels all round the shape it surrounds (the
            // toggle's switch, the others' whole shape), rounded corners aside.
            auto *ring = control->findChild<QQuickItem *>(QStringLiteral("focusRing"));
            ASSERT_NE(ring, nullptr);
            // One pixel for each unit of the ring's outline: a ring of 28 by 28 has to add more
            // than 112 accent pixels. A solid line two pixels wide covers about twice that, which
            // leaves room for rounded corners and blended edges.
            const double ringPixels = 2 * (ring->width() + ring->height());
            EXPECT_GT(keyboard - unfocused, ringPixels) << "no ring";
            // A link takes the focus from the keyboard only.
            if (QByteArray(name) != "link0") {
                // The counts must match exactly, so even a faint trace of a ring in the accent
                // colour after a click would fail.
                EXPECT_EQ(clicked, unfocused) << "a ring after a click";
            }
            ui.harness->grab(
                QStringLiteral("ui/focus-%1-%2")
                    .arg(QString::fromLatin1(name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
}

// Which item gets Return depends on how the focus arrived. With keyboard focus the button uses the
// key up; after a click the key travels on to the screen's root, whose handler counts it as the
// default action.
TEST(KeyboardFocus, ReturnAndSpacePressTheButtonWithKeyboardFocusAndReturnElseRunsTheDefaultAction) {
    struct Case {
        const char *control;
        const char *counter;
    };
    const Case cases[] = {
        {"pushButton", "pushes"},
        {"iconButton", "icons"},
        {"rowButton", "rows"},
        {"menuButton", "menus"},
    };
    // Each control gets a new screen, so the counters start at 0 and the expected numbers are the
    // same for every row.
    for (const Case &row : cases) {
        SCOPED_TRACE(row.control);
        UiFixture ui;
        QObject *root = ui.load(kControls, QSize(560, 160));
        ASSERT_NE(root, nullptr);
        QQuickWindow *window = ui.harness->window();
        auto *control = ui.harness->find<QQuickItem>(QString::fromLatin1(row.control));
        ASSERT_NE(control, nullptr);

        focusFrom(control, Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(root->property(row.counter).toInt(), 1);
        // Qt reports the keypad's Enter as a key of its own, and the button has to treat it like
        // Return.
        QTest::keyClick(window, Qt::Key_Enter);
        EXPECT_EQ(root->property(row.counter).toInt(), 2);
        QTest::keyClick(window, Qt::Key_Space);
        EXPECT_EQ(root->property(row.counter).toInt(), 3);
        // Had the button let Return through, the root would have counted it here as well.
        EXPECT_EQ(root->property("defaultActions").toInt(), 0);

        // Focus left by a click: Return is the screen's.
        focusFrom(control, Qt::MouseFocusReason);
        QTest::keyClick(window, Qt::Key_Return);
        // The button's counter stays at the 3 from the keyboard part, and the same Return shows up
        // as the root's first default action.
        EXPECT_EQ(root->property(row.counter).toInt(), 3);
        EXPECT_EQ(root->property("defaultActions").toInt(), 1);
    }
}

// Follows the Tab chain through the sentence: each link is a separate stop, in the order of the
// text, and Return on it reports its address through linkActivated to the root's link property.
TEST(KeyboardFocus, TheLinksOfAStyledSentenceAreTabStopsThatReturnOpens) {
    UiFixture ui;
    QObject *root = ui.load(kControls, QSize(560, 160));
    ASSERT_NE(root, nullptr);
    QQuickWindow *window = ui.harness->window();
    auto *picker = ui.harness->find<QQuickItem>(QStringLiteral("picker"));
    ASSERT_NE(picker, nullptr);
    // The picker stands just before the label in the grid, so the next Tab should land on the
    // first link.
    picker->forceActiveFocus(Qt::TabFocusReason);
    for (const char *target : {"https://example.com/terms", "https://example.com/privacy"}) {
        SCOPED_TRACE(target);
        QTest::keyClick(window, Qt::Key_Tab);
        // Looks at whatever item now has the focus instead of searching by name, so the order of
        // the stops is tested too.
        QQuickItem *link = window->activeFocusItem();
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->objectName().startsWith(QLatin1String("link"))) << qPrintable(link->objectName());
        // The ring's place is the link's words.
        EXPECT_GT(link->width(), 10);
        EXPECT_GT(link->height(), 8);
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(root->property("link").toString(), QString::fromLatin1(target));
    }
    // Both presses of Return were used by the links, so none reached the screen's default action.
    EXPECT_EQ(root->property("defaultActions").toInt(), 0);
}

// Covers both ways of reading styled text: parse lists each link's address with its words, and
// plainTextOf gives the sentence without its tags. Character entities are decoded in both, so the
// address written with x=1&amp;y=2 is expected as x=1&y=2. Tags and attributes in capitals count
// as well, and a tag that is no link, such as the bold one, adds nothing to the list.
TEST(RichTextLinks, ReadsTheLinksAndTheSentenceOfStyledText) {
    struct Case {
        const char *text;
        QList<RichTextLinks::Link> links;
        const char *plain;
    };
    const Case cases[] = {
        {"No links here.", {}, "No links here."},
        {R"(Agree to the <a href="https://a.example/t?x=1&amp;y=2">Terms &amp; Rules</a> and <A HREF="https://b.example">Privacy</A>.)",
         {{"https://a.example/t?x=1&y=2", "Terms & Rules"}, {"https://b.example", "Privacy"}},
         "Agree to the Terms & Rules and Privacy."},
        {R"(<b>Bold</b> <a href="https://c.example">one</a>)", {{"https://c.example", "one"}}, "Bold one"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(RichTextLinks::parse(QString::fromUtf8(row.text)), row.links);
        EXPECT_EQ(RichTextLinks::plainTextOf(QString::fromUtf8(row.text)), QString::fromUtf8(row.plain));
    }
}

// Checks the placing rules as plain arithmetic, without opening a window. The frame adds 4 to the
// width and 32 to the height. A window of 1180 by 760 thus needs 1184 by 792; centred on 1920 by
// 1080 that starts at (368, 144), and the content inside the frame at (370, 174).
TEST(WindowPlacement, WindowsOpenInsideTheAvailableAreaCentredOnTheirParent) {
    const QMargins frame(2, 30, 2, 2);
    struct Case {
        const char *name;
        QSize wanted, minimum, maximum;
        QRect available;
        // The parent to centre on. Without one the window is centred in the available area.
        std::optional<QRect> over;
        // The expected content rectangle, without the frame around it.
        QRect geometry;
        // Equals the given minimum unless the area is too small for it. On 800 by 600 only 796 by
        // 568 is left inside the frame, so the minimum of 900 by 620 comes down to that.
        QSize minimumAfter;
    };
    // So large that it limits none of the windows here.
    const QSize any(16777215, 16777215);
    // The last row shows centring giving way to the screen. The parent's centre is (2292, 996), so
    // the framed window of 644 by 692 would start at (1970, 650) and run off the screen. It is
    // moved back to (1276, 388), which puts the content at (1278, 418).
    const Case cases[] = {
        {"main window on a large screen",
         {1180, 760},
         {900, 620},
         any,
         {0, 0, 1920, 1080},
         std::nullopt,
         {370, 174, 1180, 760},
         {900, 620}},
        {"main window on 1024x700",
         {1180, 760},
         {900, 620},
         any,
         {0, 0, 1024, 700},
         std::nullopt,
         {2, 30, 1020, 668},
         {900, 620}},
        {"below a top panel",
         {1180, 760},
         {900, 620},
         any,
         {0, 32, 1024, 668},
         std::nullopt,
         {2, 62, 1020, 636},
         {900, 620}},
        {"smaller than its minimum",
         {1180, 760},
         {900, 620},
         any,
         {0, 0, 800, 600},
         std::nullopt,
         {2, 30, 796, 568},
         {796, 568}},
        {"settings over the main window",
         {640, 660},
         {640, 660},
         {640, 660},
         {0, 0, 1920, 1080},
         QRect(100, 100, 1184, 792),
         {372, 180, 640, 660},
         {640, 660}},
        {"settings on 1024x700 over the main window",
         {640, 660},
         {640, 660},
         {640, 660},
         {0, 0, 1024, 700},
         QRect(0, 0, 1024, 700),
         {192, 34, 640, 660},
         {640, 660}},
        {"settings over a window at the screen's edge",
         {640, 660},
         {640, 660},
         {640, 660},
         {0, 0, 1920, 1080},
         QRect(1700, 600, 1184, 792),
         {1278, 418, 640, 660},
         {640, 660}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const WindowPlacement::Result placed =
            WindowPlacement::place(row.wanted, row.minimum, row.maximum, row.available, frame, row.over);
        EXPECT_EQ(placed.geometry, row.geometry);
        EXPECT_EQ(placed.minimumSize, row.minimumAfter);
        // The frame is added back before the check, so the title bar and borders have to be on the
        // screen too, not just the content.
        EXPECT_TRUE(row.available.contains(placed.geometry.marginsAdded(frame)));
        // The maximum that comes back must leave room for the size chosen, otherwise the two
        // results would contradict each other.
        EXPECT_TRUE(placed.geometry.width() <= placed.maximumSize.width() &&
                    placed.geometry.height() <= placed.maximumSize.height());
    }
}
