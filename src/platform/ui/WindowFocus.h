#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>

// Where a window's keyboard focus is, for the views' focus handling.
class WindowFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit WindowFocus(QObject *parent = nullptr);

    // True when the window's focus lies in an open popup (sheet, alert, menu).
    Q_INVOKABLE bool popupHasFocus(QQuickWindow *window) const;
};
