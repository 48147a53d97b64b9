#pragma once

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Presses the button-like controls of a screen as an assistive technology
// does (the accessible "press" action, as AT-SPI's DoAction sends it) and
// tells which presses did nothing.
//
// A press acts when, while it runs, the control emits a signal (`clicked`,
// `toggled`, a signal of its own such as `open`) or one of the watched
// objects (the screen's models) does; an unchecked checkable control must
// also end checked (a checked one may stay so, as a selected tab does). Only what happens inside the press
// counts: timers and queued work of the screen cannot make a dead press look alive.
class AccessiblePress {
public:
    struct Result {
        // One line per control pressed (see describe()).
        QStringList pressed;
        // The lines of the presses that did nothing.
        QStringList inert;
        // The QML files of the pressed controls: their types' and the ones
        // that placed them.
        QSet<QString> files;
    };

    // Visible, enabled items under `scope` whose accessible role is a button,
    // check box, radio button, page tab or link.
    static QList<QQuickItem *> controls(QQuickItem *scope);

    // Presses every control under `scope()` once. A press may navigate or
    // open a sheet: after each one `restore` (when given) brings the screen
    // back, and the tree is walked again for the controls not yet pressed
    // (known by their file, objectName and accessible name). `skip` leaves
    // out a control that must not be pressed in a test (one that leaves the
    // process, say).
    static Result pressAll(const std::function<QQuickItem *()> &scope, const QList<QObject *> &watched,
                           const std::function<void()> &restore = {},
                           const std::function<bool(QQuickItem *)> &skip = {});

    // "<type file> in <placing file>: <accessible name>" for a control.
    static QString describe(QQuickItem *control);
    // The file of `item`'s QML type when it has one ("StarredCard.qml"),
    // then the file that placed it; its class when neither is known.
    static QStringList filesOf(QQuickItem *item);
};
