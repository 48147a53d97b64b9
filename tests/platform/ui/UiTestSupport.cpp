/*
 * Sets up the shared Theme and the QML engine that UI tests load their pages into, and takes them
 * down again.
 */
#include "UiTestSupport.h"

#include "platform/ui/UiKit.h"

#include <QImage>
#include <gtest/gtest.h>

UiFixture::UiFixture(bool dark)
    : theme(&defaults, &desktop, [] { return false; }), harness(std::make_unique<QmlHarness>()) {
    setDark(dark);
    Theme::setShared(&theme);
    UiKit::prepare(harness->engine());
}

// The engine goes first, because its QML objects may still use the shared Theme. The shared
// pointer is cleared next, before the member `theme` is destroyed.
UiFixture::~UiFixture() {
    harness.reset();
    Theme::setShared(nullptr);
}

QObject *UiFixture::load(const QByteArray &qml, QSize size, const QVariantMap &properties) {
    QObject *root = harness->loadData(qml, properties, size);
    EXPECT_NE(root, nullptr) << harness->errors().join('\n').toStdString();
    return root;
}

void UiFixture::setDark(bool dark) {
    defaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

QColor pixelAt(QQuickWindow *window, QPoint point) {
    const QImage image = window->grabWindow();
    return image.pixelColor(point);
}
