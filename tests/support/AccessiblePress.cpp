/*
 * Walks a QML screen's item tree for button-like controls, presses each through its accessible
 * action, and sorts out the presses that had no visible effect. pressAll drives it: every round
 * asks for the scope again, takes the first control whose key is not yet done, watches it and the
 * models with signal spies, presses, and then judges. The spies must be in place before the press
 * and read straight after it, before the event loop runs. Nothing is kept between calls; the done
 * keys and the result belong to one run.
 */
#include "AccessiblePress.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrl>
#include <memory>
#include <vector>

namespace {

bool buttonLike(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// Depth first, a parent before its children, so the order is stable while the tree is. A hidden or
// disabled item ends the descent, and its whole subtree is left out. A null scope yields an empty
// list.
void collect(QQuickItem *item, QList<QQuickItem *> &found) {
    if (!item || !item->isVisible() || !item->isEnabled()) {
        return;
    }
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item)) {
        if (buttonLike(accessible->role())) {
            found.append(item);
        }
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        collect(child, found);
    }
}

// Watches every signal of an object.
class AnySignal {
public:
    explicit AnySignal(QObject *object) {
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // destroyed() and objectNameChanged() say nothing about a press.
            if (method.methodType() != QMetaMethod::Signal || i < QObject::staticMetaObject.methodCount()) {
                continue;
            }
            // m_spies and m_names grow together, so one index serves both in emitted().
            m_spies.push_back(std::make_unique<QSignalSpy>(object, method));
            m_names.append(QString::fromLatin1(method.name()));
        }
    }
    // The signals emitted since the watch began.
    QStringList emitted() const {
        QStringList names;
        for (std::size_t i = 0; i < m_spies.size(); ++i) {
            if (m_spies[i]->count() > 0) {
                names.append(m_names.at(int(i)));
            }
        }
        return names;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_names;
};

// Identity has to survive a rebuilt screen, so it is made of text rather than the pointer.
// Controls that agree in files, accessible name and objectName share a key, and just the first of
// them is pressed.
QString keyOf(QQuickItem *control) {
    return AccessiblePress::describe(control) + QLatin1Char('#') + control->objectName();
}

} // namespace

QList<QQuickItem *> AccessiblePress::controls(QQuickItem *scope) {
    QList<QQuickItem *> found;
    collect(scope, found);
    return found;
}

QStringList AccessiblePress::filesOf(QQuickItem *item) {
    QStringList files;
    // The root of a QML type ("StarredCard_QMLTYPE_12") is named after its
    // file; the file that placed the item comes next.
    const QString type = QString::fromLatin1(item->metaObject()->className());
    const qsizetype mark = type.indexOf(QStringLiteral("_QMLTYPE_"));
    // For "StarredCard_QMLTYPE_12" the mark is at 11, and the 11 characters before it give
    // "StarredCard.qml". Classes without the mark add nothing here.
    if (mark > 0) {
        files.append(type.left(mark) + QStringLiteral(".qml"));
    }
    if (QQmlContext *context = QQmlEngine::contextForObject(item)) {
        const QString file = context->baseUrl().fileName();
        if (!file.isEmpty() && !files.contains(file)) {
            files.append(file);
        }
    }
    if (files.isEmpty()) {
        files.append(type);
    }
    return files;
}

// A control with no accessible name is shown by its objectName, as in "StarredCard.qml in
// Home.qml: openButton".
QString AccessiblePress::describe(QQuickItem *control) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
    return filesOf(control).join(QStringLiteral(" in ")) + QStringLiteral(": ") +
           (name.isEmpty() ? control->objectName() : name);
}

AccessiblePress::Result AccessiblePress::pressAll(const std::function<QQuickItem *()> &scope,
                                                  const QList<QObject *> &watched,
                                                  const std::function<void()> &restore,
                                                  const std::function<bool(QQuickItem *)> &skip) {
    Result result;
    QSet<QString> done;
    // A press may end a watched model (a screen left and made anew).
    QList<QPointer<QObject>> models;
    for (QObject *object : watched) {
        models.append(object);
    }
    // At most 500 rounds, so a screen that keeps producing new keys cannot hold the run forever.
    for (int guard = 0; guard < 500; ++guard) {
        QQuickItem *control = nullptr;
        const QList<QQuickItem *> candidates = controls(scope());
        for (QQuickItem *candidate : candidates) {
            const QString key = keyOf(candidate);
            if (!done.contains(key) && !(skip && skip(candidate))) {
                control = candidate;
                // Marked before the press, so a control that offers no action or vanishes is not
                // picked again. Skipped controls are not marked; skip is asked about them again in
                // later rounds.
                done.insert(key);
                break;
            }
        }
        if (!control) {
            break;
        }
        // The text and files are taken now because the press may destroy the control.
        const QString line = describe(control);
        result.pressed.append(line);
        for (const QString &file : filesOf(control)) {
            result.files.insert(file);
        }

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
            result.inert.append(line + QStringLiteral(" (offers no press action)"));
            // Nothing was pressed, so there is no screen to restore.
            continue;
        }
        // An item without these properties reads as false, which turns the check state test off
        // for it.
        const bool checkable = control->property("checkable").toBool();
        const bool checkedBefore = control->property("checked").toBool();
        AnySignal own(control);
        std::vector<std::unique_ptr<AnySignal>> watching;
        for (QObject *object : std::as_const(models)) {
            if (object) {
                watching.push_back(std::make_unique<AnySignal>(object));
            }
        }
        // Turns null if the press deletes the control, so its properties are not read afterwards.
        QPointer<QQuickItem> alive(control);
        actions->doAction(QAccessibleActionInterface::pressAction());

        bool acted = !own.emitted().isEmpty();
        for (const auto &model : watching) {
            acted = acted || !model->emitted().isEmpty();
        }
        if (!acted) {
            result.inert.append(line);
        } else if (checkable && !checkedBefore && alive && !control->property("checked").toBool()) {
            // A box that emitted clicked but went from unchecked to unchecked lands here, although
            // it counted as acted. A control that is gone is not tested.
            result.inert.append(line + QStringLiteral(" (check state unchanged)"));
        }
        watching.clear();
        // Queued work runs only after the verdict, and before restore brings the screen back.
        QCoreApplication::processEvents();
        if (restore) {
            restore();
        }
    }
    return result;
}
