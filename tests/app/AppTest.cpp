/*
 * Loads the main window's QML from its qrc resource and checks the title, sizes and "root" object
 * it declares.
 */
#include "QmlHarness.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

// Both null checks are fatal because later lines dereference `window`; a failed load stops there
// and prints the harness's errors.
TEST(MainWindow, OpensAsCorvaneAtItsDefaultAndMinimumSize) {
    QmlHarness harness;
    QObject *root = harness.load(QUrl(QStringLiteral("qrc:/Corvane/App/qml/Main.qml")));
    ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
    auto *window = qobject_cast<QQuickWindow *>(root);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Corvane"));
    EXPECT_EQ(window->size(), QSize(1180, 760));
    EXPECT_EQ(window->minimumSize(), QSize(900, 620));
    EXPECT_NE(harness.find(QStringLiteral("root")), nullptr);
}
