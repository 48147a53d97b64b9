#pragma once

#include "RecordingUiFixture.h"

#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include "QmlHarness.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

// The QML screens of this area under test: one view over its real model in
// a window, light or dark, every QML warning kept to fail the test.
namespace recording_ui_test {

inline QQuickItem *findItem(QQuickItem *from, const QString &name) {
    if (!from) {
        return nullptr;
    }
    if (from->objectName() == name) {
        return from;
    }
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// One sheet of this area in a window, in light or dark, over its real model;
// every QML warning is kept and fails the test.
class Screen {
public:
    explicit Screen(bool dark)
        : desktop(dark ? DesktopColorScheme::PreferDark : DesktopColorScheme::PreferLight),
          theme(&themeDefaults, &desktop, [] { return false; }), suffix(dark ? "-dark" : "-light") {
        Theme::setShared(&theme);
        UiKit::prepare(harness().engine());
        QObject::connect(&harness().engine(), &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &warning : list) {
                warnings.append(warning.toString());
            }
        });
    }
    ~Screen() {
        harnessOwner.reset();
        Theme::setShared(nullptr);
    }

    // Loads `component` with `model` and opens it.
    QObject *open(const char *component, QObject *model, QSize size) {
        return openBody(QByteArray(component) + " { id: sheet; model: host.model }", model, size);
    }
    // Loads `body` (QML holding an object with id "sheet"; `host.model` is
    // the model) and opens that object when it is a popup.
    QObject *openBody(const QByteArray &body, QObject *model, QSize size) {
        const QByteArray qml = QByteArray("import QtQuick\nimport Corvane.Ui\nimport Corvane.RecordingUi\n"
                                          "Item { id: host; required property var model\n"
                                          "  property alias sheet: sheet\n  ") +
                               body + " }";
        root = harness().loadData(qml, {{QStringLiteral("model"), QVariant::fromValue(model)}}, size);
        if (!root) {
            return nullptr;
        }
        sheet = root->property("sheet").value<QObject *>();
        if (sheet->metaObject()->indexOfMethod("open()") >= 0) {
            QMetaObject::invokeMethod(sheet, "open");
        }
        settle();
        return sheet;
    }

    QQuickItem *item(const char *name) {
        if (auto *found = harness().find<QQuickItem>(QString::fromUtf8(name))) {
            return found;
        }
        QQuickItem *top = harness().window()->contentItem();
        while (top->parentItem()) {
            top = top->parentItem();
        }
        return findItem(top, QString::fromUtf8(name));
    }
    QObject *object(const char *name) {
        if (auto *found = harness().find<QObject>(QString::fromUtf8(name))) {
            return found;
        }
        return item(name);
    }
    void click(const char *name) {
        QQuickItem *button = item(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        QMetaObject::invokeMethod(button, "clicked");
        settle();
    }
    void grab(const QString &state) {
        settle();
        EXPECT_FALSE(harness().grab(QStringLiteral("recording_ui/") + state + suffix).isEmpty());
    }
    QmlHarness &harness() { return *harnessOwner; }

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme;
    QString suffix;
    QStringList warnings;
    std::unique_ptr<QmlHarness> harnessOwner = std::make_unique<QmlHarness>();
    QObject *root = nullptr;
    QObject *sheet = nullptr;
};

inline bool shown(QObject *popup) {
    return popup && popup->property("visible").toBool();
}

// Whether `item` is wholly inside what `viewport` shows (both on screen).
inline bool inView(QQuickItem *item, QQuickItem *viewport) {
    if (!item || !viewport || !item->isVisible()) {
        return false;
    }
    const QRectF shownArea = viewport->mapRectToScene(QRectF(0, 0, viewport->width(), viewport->height()));
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return area.height() > 0 && shownArea.contains(area);
}

} // namespace recording_ui_test
