#pragma once

#include "StoreObject.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

// Hears the change signals of one stored object through its context
// (StoreContext::objectChanged), so that a listener which comes and goes
// (a screen over a note) leaves nothing on the object: Qt keeps the record
// of every connection an object ever had, sized by its highest signal, until
// the object is gone, and stored objects live as long as their context. An
// object outside any context is heard on its own signals. Each handler runs
// right after the object's own signal, on the object's thread.
class StoreObjectWatcher : public QObject {
    Q_OBJECT
public:
    explicit StoreObjectWatcher(StoreObject *object, QObject *parent = nullptr);
    ~StoreObjectWatcher() override;

    StoreObject *object() const { return m_object; }

    // Calls `handler` after each emission of `signal` by the object.
    template <typename Object, typename Handler> void on(void (Object::*signal)(), Handler handler) {
        add(QMetaMethod::fromSignal(signal).methodIndex(), std::function<void()>(std::move(handler)));
    }
    // Calls `handler` after any change signal of the object.
    void onAny(std::function<void()> handler) { add(anySignal, std::move(handler)); }

private:
    static constexpr int anySignal = -1;
    struct Handler {
        int signalIndex;
        std::function<void()> call;
    };
    void add(int signalIndex, std::function<void()> handler);
    void listenDirectly(int signalIndex);
    void dispatch(int signalIndex);
    Q_SLOT void relay();

    QPointer<StoreObject> m_object;
    // The object had no context when watched: its own signals are heard.
    bool m_direct = false;
    std::vector<Handler> m_handlers;
};
