/*
 * Passes an object's change signals on to registered handlers by one of two routes, chosen at
 * construction. With a context, its objectChanged is filtered down to this object; without one,
 * add() connects the object's own signals to relay(). Both routes end in dispatch(), which matches
 * on the signal index.
 */
#include "StoreObjectWatcher.h"

#include "StoreContext.h"

StoreObjectWatcher::StoreObjectWatcher(StoreObject *object, QObject *parent)
    : QObject(parent), m_object(object) {
    if (!object) {
        return;
    }
    if (StoreContext *context = object->context()) {
        connect(context, &StoreContext::objectChanged, this, [this](StoreObject *changed, int signalIndex) {
            if (!m_direct && changed == m_object.data()) {
                dispatch(signalIndex);
            }
        });
    } else {
        m_direct = true;
    }
}

StoreObjectWatcher::~StoreObjectWatcher() = default;

void StoreObjectWatcher::add(int signalIndex, std::function<void()> handler) {
    if (!m_object) {
        return;
    }
    if (m_direct) {
        listenDirectly(signalIndex);
    }
    m_handlers.push_back({signalIndex, std::move(handler)});
}

void StoreObjectWatcher::listenDirectly(int signalIndex) {
    const QMetaObject *meta = m_object->metaObject();
    const QMetaMethod relayMethod = metaObject()->method(metaObject()->indexOfSlot("relay()"));
    // For anySignal, start past the methods of StoreObject and its bases, so destroyed() and the
    // like are not heard.
    const int first = signalIndex == anySignal ? StoreObject::staticMetaObject.methodCount() : signalIndex;
    const int end = signalIndex == anySignal ? meta->methodCount() : signalIndex + 1;
    for (int i = first; i < end; ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() == QMetaMethod::Signal && signal.parameterCount() == 0) {
            // UniqueConnection keeps two handlers for one signal from running twice per emission;
            // it needs a real slot, as Qt does not support it for lambdas.
            connect(m_object, signal, this, relayMethod, Qt::UniqueConnection);
        }
    }
}

void StoreObjectWatcher::relay() {
    if (sender() == m_object.data()) {
        dispatch(senderSignalIndex());
    }
}

void StoreObjectWatcher::dispatch(int signalIndex) {
    const QPointer<StoreObjectWatcher> self(this);
    // By position: a handler may add another.
    for (std::size_t i = 0; i < m_handlers.size(); ++i) {
        if (m_handlers[i].signalIndex == signalIndex || m_handlers[i].signalIndex == anySignal) {
            // Call a copy: a handler that adds another may reallocate m_handlers, and one may
            // delete this watcher, which `self` reveals.
            const std::function<void()> call = m_handlers[i].call;
            call();
            if (!self) {
                return;
            }
        }
    }
}
