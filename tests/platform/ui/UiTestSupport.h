#pragma once

#include "QmlHarness.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"

#include <QColor>
#include <memory>

// A QML harness whose engine imports Corvane.Ui, over a Theme of test
// defaults and a fake desktop (installed as the shared Theme for its lifetime).
class UiFixture {
public:
    explicit UiFixture(bool dark = false);
    ~UiFixture();

    // Loads QML text that may `import Corvane.Ui`; fails the test on errors.
    QObject *load(const QByteArray &qml, QSize size = QSize(400, 300), const QVariantMap &properties = {});
    void setDark(bool dark);

    MemoryDefaults defaults;
    FakeColorSchemeSource desktop;
    Theme theme;
    std::unique_ptr<QmlHarness> harness;
};

// The colour of the window's pixel at `point` (after rendering).
QColor pixelAt(QQuickWindow *window, QPoint point);
