#pragma once

#include <QObject>

// Tells whether the computer can reach the internet. Emits on the main thread
// after every update of the network state, repeats included; nothing is emitted
// while the state is unknown.
class ReachabilitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void updated(bool online);
};
