// How a test (or the app) brings the kit in: link corvane_platform_ui and
// corvane_platform_uiplugin, import the static plugin once per executable and
// call UiKit::prepare on the engine; QML then says `import Corvane.Ui`.
#include "UiTestSupport.h"
#include "platform/ui/Symbols.h"

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// A static plugin is easily dropped by the linker when nothing refers to it; this macro makes the
// reference and registers the plugin before an engine looks for the module.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)

TEST(UiKit, QmlImportsTheModuleByNameAndReachesItsSingletons) {
    UiFixture ui(true);
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            property color accent: Theme.colors.accent
            property string glyph: Symbols.glyph("waveform")
            Symbol { objectName: "symbol"; name: "star.fill" }
        })");
    ASSERT_NE(root, nullptr);
    // The fixture is dark, so the accent for dark backgrounds also shows that Theme in QML follows
    // the fixture's setting.
    EXPECT_EQ(root->property("accent").value<QColor>(), ThemeColors::accentBlueOnDark);
    EXPECT_EQ(root->property("glyph").toString(), Symbols::glyphFor(QStringLiteral("waveform")));
    EXPECT_NE(ui.harness->find(QStringLiteral("symbol")), nullptr);
}

// The value is set on one item and read two levels below it, on an item that does not set it;
// `outside` has no such ancestor.
TEST(UiKit, NotchHoveringIsHandedDownAndReadsFalseWhereUnset) {
    UiFixture ui;
    QObject *root = ui.load(R"(
        import QtQuick
        import Corvane.Ui
        Item {
            property bool overlayHovered: false
            property bool innerReads: inner.NotchHover.hovering
            property bool outsideReads: outside.NotchHover.hovering
            Item {
                NotchHover.hovering: overlayHovered
                Item { Item { id: inner } }
            }
            Item { id: outside }
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->property("innerReads").toBool());
    // Bindings are evaluated again within setProperty, so the new value can be read at once,
    // without waiting for the event loop.
    root->setProperty("overlayHovered", true);
    EXPECT_TRUE(root->property("innerReads").toBool());
    EXPECT_FALSE(root->property("outsideReads").toBool());
    root->setProperty("overlayHovered", false);
    EXPECT_FALSE(root->property("innerReads").toBool());
}
