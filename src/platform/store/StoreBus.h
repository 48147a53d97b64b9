#pragma once

#include <QObject>

class StoreContainer;
class StoreContext;

// Process-wide save notices: didSave is emitted on the saving context's
// thread (the main thread in this app) right after each successful commit,
// once per save that wrote something.
class StoreBus : public QObject {
    Q_OBJECT
public:
    static StoreBus *instance();

Q_SIGNALS:
    void didSave(StoreContainer *container, StoreContext *context);

private:
    StoreBus() = default;
};
