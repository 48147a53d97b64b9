#pragma once

#include <QObject>
#include <QQmlEngine>

// The plain keys a window key monitor reports.
namespace PlainKey {
Q_NAMESPACE
QML_ELEMENT

enum Key { Space, Left, Right, Escape };
Q_ENUM_NS(Key)

} // namespace PlainKey
