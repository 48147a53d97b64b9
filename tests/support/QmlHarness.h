#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <memory>

// Loads a QML component for a test: with initial properties (the view models
// under test), inside a window of a given size, finds items by objectName and
// grabs PNGs under <build>/screens for looking at the result.
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    QQmlEngine &engine() { return *m_engine; }
    // Appends every warning the engine reports to `into`, which outlives the engine.
    void collectWarnings(QStringList &into);

    // Creates the component at `url`. An Item root is put into a window of
    // `size`; a Window root is used as it is. Returns the root, or nullptr
    // (see errors()).
    QObject *load(const QUrl &url, const QVariantMap &initialProperties = {}, QSize size = QSize(800, 600));
    // The same from QML text (imports resolve against the engine's paths).
    QObject *loadData(const QByteArray &qml, const QVariantMap &initialProperties = {},
                      QSize size = QSize(800, 600));

    QStringList errors() const { return m_errors; }
    QObject *root() const { return m_root; }
    QQuickWindow *window() const { return m_window; }

    template <typename T = QObject> T *find(const QString &objectName) const {
        if (!m_root) {
            return nullptr;
        }
        if (m_root->objectName() == objectName) {
            return qobject_cast<T *>(m_root);
        }
        if (auto *found = m_root->findChild<T *>(objectName)) {
            return found;
        }
        if (m_window && m_window != m_root) {
            return m_window->contentItem()->findChild<T *>(objectName);
        }
        return nullptr;
    }

    // An item anywhere in the window's visual tree by objectName: list
    // delegates, repeated items, popups and sheets (the window's overlay)
    // included; null when there is none.
    QQuickItem *findVisual(const QString &objectName) const;

    // Renders the window and writes <build>/screens/<name>.png (`name` may hold
    // folders); returns the path or "" on failure.
    QString grab(const QString &name);

private:
    QObject *finish(QQmlComponent &component, const QVariantMap &initialProperties, QSize size);

    std::unique_ptr<QQmlEngine> m_engine;
    QObject *m_root = nullptr;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QQuickWindow> m_ownedWindow;
    QStringList m_errors;
};
