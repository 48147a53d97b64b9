#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The texts of the welcome page's example note: a made-up meeting with its
// summary, three tasks and two transcript lines.
class ExampleNote : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    using QObject::QObject;

    // title, badge (upper case), noteTitle, noteMeta, summary, summaryText,
    // tasks, taskList, transcript, lines (time and text), accessibleText.
    QVariantMap texts() const;
};
