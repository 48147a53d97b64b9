/*
 * Loads two QML pages through UiFixture, once in the light scheme and once in the dark one, and
 * checks sizes, drawn pixels and the response to mouse clicks. The gallery page is measured and
 * compared with the theme's colours, then its popups are opened one after another; the controls
 * page is driven by synthetic clicks whose effects are read back from properties. C++ reaches the
 * QML items by objectName or through alias properties of the root, so a name changed in the QML
 * text must change in the lookups too. Translucent colours are blended by hand before they are
 * compared with a screenshot.
 */
#include "RunSync.h"
#include "UiTestSupport.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every kit component on one page, in the theme's current scheme.
const QByteArray gallery = R"(
    import QtQuick
    import QtQuick.Layouts
    import Corvane.Ui
    Rectangle {
        id: page
        color: Theme.colors.background
        property alias menu: menu
        property alias popover: popover
        property alias alert: alert
        function openMenu() { menu.popup(page, 330, 60) }

        ColumnLayout {
            x: 20; y: 16
            width: page.width - 40
            spacing: 14

            Row {
                spacing: 10
                Repeater {
                    model: ["waveform", "doc.text", "ellipsis", "star.fill", "star", "trash", "lock",
                            "sparkles", "magnifyingglass", "mic.fill", "checkmark.circle.fill", "wifi.slash",
                            "no.such.symbol"]
                    Symbol { required property string modelData; name: modelData; size: 15 }
                }
                Symbol { objectName: "accentStar"; name: "star.fill"; size: 15; color: Theme.colors.accent }
            }

            Row {
                spacing: 8
                IconButton { objectName: "iconButton"; size: 28; symbol: "ellipsis"; Accessible.name: "More" }
                IconButton { size: 28; symbol: "trash"; enabled: false; Accessible.name: "Delete" }
                IconButton { size: 28; symbol: "arrow.uturn.backward"; text: "Restore"; textSize: Theme.callout
                                foreground: Theme.colors.accent }
                HoverTarget { size: 28; Symbol { name: "ellipsis" } }
                MenuButton {
                    objectName: "menuButton"
                    menu: menu
                    contentItem: HoverTarget { size: 28; Symbol { name: "ellipsis" } }
                    PopupMenu {
                        id: menu
                        PopupMenuItem { text: "Open"; symbol: "doc.text" }
                        PopupMenuItem { text: "Star"; symbol: "star" }
                        PopupMenuSeparator {}
                        PopupMenuItem { text: "Delete Permanently…"; symbol: "trash"; destructive: true }
                    }
                }
                Spinner { anchors.verticalCenter: parent.verticalCenter }
            }

            Row {
                spacing: 8
                PushButton { text: "Cancel" }
                PushButton { text: "Save"; prominent: true }
                PushButton { text: "Delete"; prominent: true; destructive: true }
                Rectangle {
                    width: 40; height: 24; radius: 6
                    color: Theme.colors.inkAt(0.06)
                    Popover {
                        id: popover
                        Text { text: "Share this note"; color: Theme.colors.primary; font.pixelSize: Theme.body }
                    }
                }
            }

            RowButton {
                Layout.fillWidth: true
                cornerRadius: 10
                contentItem: RowLayout {
                    Symbol { Layout.leftMargin: 12; name: "doc.text" }
                    Text { text: "A row button"; color: Theme.colors.primary; font.pixelSize: Theme.body
                           Layout.fillWidth: true; topPadding: 8; bottomPadding: 8 }
                }
            }

            FloatingGlass {
                objectName: "glass"
                Layout.preferredWidth: 260
                Layout.preferredHeight: 56
                radius: 18
                Text { anchors.centerIn: parent; text: "Floating glass"; color: Theme.colors.primary }
            }

            OfflineNotice {
                objectName: "offlineNotice"
                Layout.fillWidth: true
                offline: true
                text: "You’re offline. Recordings are saved on this computer and upload when you’re back online."
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                ServiceRetryNotice {
                    objectName: "retryNotice"
                    anchors.fill: parent
                    slow: true
                    text: "Taking longer than usual, we’ll keep trying."
                }
            }

            Toast {
                Layout.alignment: Qt.AlignHCenter
                shown: true
                symbol: "trash"
                text: "Moved to Trash"
                actionText: "Undo"
            }
        }

        Alert {
            id: alert
            title: "Delete this note?"
            message: "The note and its recording are removed for good."
            confirmText: "Delete"
            cancelText: "Cancel"
            destructive: true
        }
    })";

// Does by hand what the screen shows for a translucent fill: each channel is top * a + bottom * (1
// - a). Black at alpha 0.16 over white gives 0.84 per channel, about 214 of 255. The alpha of
// `bottom` is not used and the result is opaque, so `bottom` has to be an opaque colour for the
// result to match a screenshot.
QColor over(QColor top, QColor bottom) {
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// Compares red, green and blue one by one and ignores alpha, which leaves room for rounding in
// blending and rendering. With the default tolerance, a red of 100 matches 96 to 104 but not 105,
// and one channel out of range is enough for false.
bool near(QColor a, QColor b, int tolerance = 4) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(UiGallery, LaysOutEveryComponentInLightAndDark) {
    // The fixture lives inside the loop, so the dark pass starts with new defaults, a new theme
    // and a new engine, and the alert left open at the end of the light pass goes away with its
    // window.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        UiFixture ui(dark);
        QObject *root = ui.load(gallery, QSize(560, 640));
        // ASSERT leaves the whole test, because the lines below use the root and the items in it
        // without further null checks.
        ASSERT_NE(root, nullptr);
        QQuickWindow *window = ui.harness->window();
        ThemeColors *colors = ui.theme.colors();

        // Icon buttons keep their square; the offline notice pads its label 12 by 9.
        auto *iconButton = ui.harness->find<QQuickItem>(QStringLiteral("iconButton"));
        EXPECT_EQ(iconButton->size(), QSizeF(28, 28));
        auto *notice = ui.harness->find<QQuickItem>(QStringLiteral("offlineNotice"));
        auto *noticeText = notice->findChild<QQuickItem *>(QStringLiteral("noticeText"));
        // Takes the label's top left corner in the notice's own coordinates, so the result does
        // not depend on where the column puts the notice. Only a lower bound is set for x, so a
        // label placed further right passes too, while y must be exactly 9.
        const QPointF textOrigin = noticeText->mapToItem(notice, QPointF());
        EXPECT_GE(textOrigin.x(), 12);
        EXPECT_EQ(textOrigin.y(), 9);
        auto *retry = ui.harness->find<QQuickItem>(QStringLiteral("retryNotice"));
        auto *capsule = retry->findChild<QQuickItem *>(QStringLiteral("retryCapsule"));
        // Polls for the resting state instead of reading it once, so a capsule that gets there
        // only after some turns of the event loop still passes. Both values are compared exactly
        // and must hold at the same moment.
        EXPECT_TRUE(waitUntil([&] { return capsule->y() == 10 && capsule->opacity() == 1; }));

        // Fills as drawn: the notice's tint over the page, the accent star, the card.
        const QImage image = window->grabWindow();
        // The sample lies 6 px inside the right edge at half height, where the fill should show; a
        // point on the text would read its ink instead. Scene coordinates serve directly as image
        // coordinates, which holds while one scene unit is one pixel of the grabbed image.
        const QPointF inNotice = notice->mapToScene(QPointF(notice->width() - 6, notice->height() / 2));
        EXPECT_TRUE(near(image.pixelColor(inNotice.toPoint()), over(colors->tint(), colors->background())))
            << image.pixelColor(inNotice.toPoint()).name().toStdString();
        auto *glass = ui.harness->find<QQuickItem>(QStringLiteral("glass"));
        // Taken 8 px from the left edge, well clear of the centred label. The tolerance is 12 here
        // and not 4, so the drawn glass may differ a little more from a plain blend of its fill
        // over the page.
        const QPointF inGlass = glass->mapToScene(QPointF(8, glass->height() / 2));
        EXPECT_TRUE(
            near(image.pixelColor(inGlass.toPoint()), over(colors->glassFill(), colors->background()), 12))
            << image.pixelColor(inGlass.toPoint()).name().toStdString();
        auto *star = ui.harness->find<QQuickItem>(QStringLiteral("accentStar"));
        bool accentDrawn = false;
        // Scans the star's box pixel by pixel, because the place of the ink inside it depends on
        // the glyph. One pixel within 6 of the accent on each channel is enough, and both loop
        // conditions test the flag, so the scan stops at the first hit. A star of zero width or
        // height is never sampled and fails the check.
        for (int x = 0; x < int(star->width()) && !accentDrawn; ++x) {
            for (int y = 0; y < int(star->height()) && !accentDrawn; ++y) {
                accentDrawn =
                    near(image.pixelColor(star->mapToScene(QPointF(x, y)).toPoint()), colors->accent(), 6);
            }
        }
        EXPECT_TRUE(accentDrawn) << "the star glyph is not drawn in the accent";

        // The result of grab is used as the path of the saved picture. The scheme is part of the
        // name, ui_gallery_light or ui_gallery_dark, which keeps the second pass from reusing the
        // first one's name.
        const QString page = ui.harness->grab(QStringLiteral("ui_gallery_") + scheme);
        EXPECT_TRUE(QFileInfo::exists(page));

        // The menu needs a parent item and a position, so it is opened through a function of the
        // page; the popover's open takes no arguments and is called directly. Both are reached
        // from the root, since a QML id cannot be looked up from C++.
        QMetaObject::invokeMethod(root, "openMenu");
        QMetaObject::invokeMethod(root->property("popover").value<QObject *>(), "open");
        EXPECT_TRUE(waitUntil(
            [&] { return root->property("popover").value<QObject *>()->property("opened").toBool(); }));
        EXPECT_FALSE(ui.harness->grab(QStringLiteral("ui_gallery_popups_") + scheme).isEmpty());
        // Both popups are told to close before the alert opens, so that the next picture is about
        // the alert and not about them.
        QMetaObject::invokeMethod(root->property("menu").value<QObject *>(), "close");
        QMetaObject::invokeMethod(root->property("popover").value<QObject *>(), "close");

        auto *alert = root->property("alert").value<QObject *>();
        QMetaObject::invokeMethod(alert, "open");
        EXPECT_TRUE(waitUntil([&] { return alert->property("opened").toBool(); }));
        EXPECT_FALSE(ui.harness->grab(QStringLiteral("ui_gallery_alert_") + scheme).isEmpty());
    }
}

namespace {

// Two counters on the root turn signals into numbers that C++ can read, and show a signal sent
// twice as 2 instead of 1. The handlers find them through `parent`, so the controls must stay
// direct children of the root. The last picker has no handler, as only its text and width are
// checked.
const QByteArray controls = R"(
    import QtQuick
    import Corvane.Ui
    Rectangle {
        color: Theme.colors.background
        property int toggles: 0
        property int choices: 0
        Toggle {
            objectName: "toggle"
            x: 20; y: 20
            onToggled: parent.toggles += 1
        }
        Picker {
            objectName: "picker"
            x: 20; y: 70
            model: ["None", "Every day", "Every week"]
            onActivated: parent.choices += 1
        }
        Picker {
            objectName: "titlePicker"
            x: 20; y: 200
            model: [{ title: 'English' }, { title: 'Português (Brasil)' }]
            textRole: "title"
        }
    })";

// Presses and releases the left button at a point in scene coordinates, so callers map an item's
// own point with mapToScene first. For an item of 40 by 20 at 20, 20 the centre 20, 10 becomes 40,
// 30.
void click(QQuickWindow *window, QPointF scenePoint) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
}

} // namespace

// The switch and the pop-up choice take the user's clicks and are drawn in the
// scheme's own colours (the stock controls stay light in dark mode).
TEST(UiControls, ToggleAndPickerTakeClicksInTheSchemesColours) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UiFixture ui(dark);
        QObject *root = ui.load(controls, QSize(320, 260));
        ASSERT_NE(root, nullptr);
        QQuickWindow *window = ui.harness->window();
        ThemeColors *colors = ui.theme.colors();

        auto *toggle = ui.harness->find<QQuickItem>(QStringLiteral("toggle"));
        auto *track = toggle->property("indicator").value<QQuickItem *>();
        // This point, halfway along the track and 3 px below its top, is read both before and
        // after the click, so a change of colour there comes from the switch and not from another
        // place being sampled.
        const QPoint trackEdge = track->mapToScene(QPointF(track->width() / 2, 3)).toPoint();
        EXPECT_TRUE(near(window->grabWindow().pixelColor(trackEdge), over(colors->inkAt(0.16), colors->background())))
            << window->grabWindow().pixelColor(trackEdge).name().toStdString();
        click(window, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)));
        EXPECT_TRUE(toggle->property("checked").toBool());
        EXPECT_EQ(root->property("toggles").toInt(), 1);
        // The state and the counter are read right after the click, but the colour is polled with
        // a new screenshot on each try, as it may reach the accent only some frames later.
        EXPECT_TRUE(waitUntil([&] { return near(window->grabWindow().pixelColor(trackEdge), colors->accent()); }));

        auto *picker = ui.harness->find<QQuickItem>(QStringLiteral("picker"));
        EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("None"));
        // Wide enough for its longest choice.
        EXPECT_GT(picker->width(), QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("Every week")));
        click(window, picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2)));
        auto *popup = picker->property("popup").value<QObject *>();
        // The steps below need the popup's background and rows, so a popup that does not open ends
        // the test here.
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
        auto *popupBackground = popup->property("background").value<QQuickItem *>();
        // Three pixels in from the top and right edges of the popup's background, away from the
        // text of the entries. A popup that stayed light in the dark pass would show up here.
        const QPoint inPopup = popupBackground->mapToScene(QPointF(popupBackground->width() - 3, 3)).toPoint();
        EXPECT_TRUE(near(window->grabWindow().pixelColor(inPopup), colors->background(), 8))
            << window->grabWindow().pixelColor(inPopup).name().toStdString();
        ui.harness->grab(QStringLiteral("ui_controls_picker_open_") + (dark ? "dark" : "light"));

        auto *list = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *third = nullptr;
        // A list creates its rows when it needs them, and itemAtIndex gives null for a row that
        // does not exist yet, so the call is repeated until there is one. Index 2 is the third
        // entry, "Every week". The lambda writes to `third` by reference, which leaves the found
        // row there for the click.
        ASSERT_TRUE(waitUntil([&] {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, third), Q_ARG(int, 2));
            return third != nullptr;
        }));
        click(window, third->mapToScene(QPointF(third->width() / 2, third->height() / 2)));
        EXPECT_TRUE(waitUntil([&] { return !popup->property("opened").toBool(); }));
        EXPECT_EQ(picker->property("currentIndex").toInt(), 2);
        EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("Every week"));
        EXPECT_EQ(root->property("choices").toInt(), 1);

        // Entries that are records show their text role.
        auto *titles = ui.harness->find<QQuickItem>(QStringLiteral("titlePicker"));
        EXPECT_EQ(titles->property("displayText").toString(), QStringLiteral("English"));
        // The entry on show is the short "English", so this passes only if the width allows for
        // the longest title and not just for the current one.
        EXPECT_GT(titles->width(), QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("Português (Brasil)")));
    }
}
