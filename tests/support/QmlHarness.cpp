/*
 * Builds a QML root from a URL or from inline text and puts it on screen, so that a test can
 * search it and take its picture. Both loaders end in finish(), which collects errors, applies the
 * initial properties and makes sure an Item root has a window to be drawn in. Lookup and grabbing
 * depend on the root and window pointers it leaves behind, so a load has to succeed first; before
 * that they return null or an empty path.
 */
#include "QmlHarness.h"

#include "RunSync.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQmlComponent>
#include <QTest>

QmlHarness::QmlHarness() : m_engine(std::make_unique<QQmlEngine>()) {}

void QmlHarness::collectWarnings(QStringList &into) {
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, [&into](const QList<QQmlError> &list) {
        for (const QQmlError &error : list) {
            into.append(error.toString());
        }
    });
}

QmlHarness::~QmlHarness() {
    // The root goes first, while its window and engine still exist. An Item root has the window's
    // content item just as its visual parent, which does not own it, so resetting the window would
    // not delete it. The engine is a member and is destroyed after this body.
    delete m_root;
    m_root = nullptr;
    m_ownedWindow.reset();
}

QObject *QmlHarness::load(const QUrl &url, const QVariantMap &initialProperties, QSize size) {
    QQmlComponent component(m_engine.get(), url);
    return finish(component, initialProperties, size);
}

QObject *QmlHarness::loadData(const QByteArray &qml, const QVariantMap &initialProperties, QSize size) {
    QQmlComponent component(m_engine.get());
    // The URL gives the inline text a base for relative names and a file name in error messages.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    return finish(component, initialProperties, size);
}

QObject *QmlHarness::finish(QQmlComponent &component, const QVariantMap &initialProperties, QSize size) {
    m_errors.clear();
    if (component.isError()) {
        for (const auto &error : component.errors()) {
            m_errors.append(error.toString());
        }
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(initialProperties);
    if (!object) {
        for (const auto &error : component.errors()) {
            m_errors.append(error.toString());
        }
        return nullptr;
    }
    m_root = object;
    if (auto *window = qobject_cast<QQuickWindow *>(object)) {
        m_window = window;
        // A Window root that sets its own width keeps its size; the requested size is used when
        // the width is still 0.
        if (size.isValid() && window->width() <= 0) {
            window->resize(size);
        }
    } else if (auto *item = qobject_cast<QQuickItem *>(object)) {
        m_ownedWindow = std::make_unique<QQuickWindow>();
        m_window = m_ownedWindow.get();
        m_window->resize(size);
        item->setParentItem(m_window->contentItem());
        item->setSize(size);
    }
    if (m_window) {
        m_window->show();
        // A window not exposed within two seconds is noted in the errors, yet the root is still
        // returned.
        if (!QTest::qWaitForWindowExposed(m_window, 2000)) {
            m_errors.append(QStringLiteral("window was not exposed"));
        }
    }
    return object;
}

namespace {

// Whether no shown popup (sheet, alert, menu) is still fading in or out.
bool popupsAtRest(const QList<QObject *> &roots) {
    for (QObject *root : roots) {
        for (QObject *object : root->findChildren<QObject *>()) {
            // A popup is visible during both fades but opened only between them, so visible
            // without opened means it is moving.
            if (object->inherits("QQuickPopup") && object->property("visible").toBool() &&
                !object->property("opened").toBool()) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

QString QmlHarness::grab(const QString &name) {
    if (!m_window) {
        return {};
    }
    // A picture taken during a popup's fade would show it half drawn.
    QList<QObject *> roots{m_window};
    // An Item root is no QObject child of the window made for it, so searching the window alone
    // would overlook popups declared in the root.
    if (m_root && m_root != m_window) {
        roots.append(m_root);
    }
    // The result is ignored: after two seconds the picture is taken even if a popup is still
    // moving.
    waitUntil([&] { return popupsAtRest(roots); }, std::chrono::seconds(2));
    const QImage image = m_window->grabWindow();
    if (image.isNull()) {
        return {};
    }
    const QString dir = QStringLiteral(CORVANE_SCREENS_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(path).absolutePath()); // names may hold an area folder
    return image.save(path) ? path : QString();
}

namespace {

// Searches depth first and returns the first match, so with repeated delegates of one name the
// earliest in child order wins.
QQuickItem *visualNamed(QQuickItem *from, const QString &objectName) {
    if (!from) {
        return nullptr;
    }
    if (from->objectName() == objectName) {
        return from;
    }
    const QList<QQuickItem *> children = from->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = visualNamed(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

QQuickItem *QmlHarness::findVisual(const QString &objectName) const {
    return m_window ? visualNamed(m_window->contentItem(), objectName) : nullptr;
}
