/*
 * Copies of a token point to one `State`, whose mutex guards the flag and the callbacks.
 * Cancelling is final: nothing sets the flag back, so a new wait needs a new token.
 */
#include "CancelToken.h"

#include "platform/core/AppError.h"

#include <QMutex>
#include <map>

struct CancelToken::State {
    QMutex mutex;
    bool cancelled = false;
    // Starts at 1, which leaves 0 for callbacks that ran at once; removing 0 erases nothing.
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};

CancelToken::CancelToken() : d(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    std::map<int, std::function<void()>> callbacks;
    {
        QMutexLocker lock(&d->mutex);
        if (d->cancelled) {
            return;
        }
        d->cancelled = true;
        // Taken out under the lock but run after it, so a callback may use this token without
        // deadlock.
        callbacks.swap(d->callbacks);
    }
    for (auto &[id, callback] : callbacks) {
        callback();
    }
}

bool CancelToken::isCancelled() const {
    QMutexLocker lock(&d->mutex);
    return d->cancelled;
}

void CancelToken::throwIfCancelled() const {
    if (isCancelled()) {
        throw CancelledError();
    }
}

int CancelToken::onCancel(std::function<void()> callback) const {
    {
        QMutexLocker lock(&d->mutex);
        if (!d->cancelled) {
            const int id = d->nextId++;
            d->callbacks.emplace(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

void CancelToken::removeCallback(int id) const {
    QMutexLocker lock(&d->mutex);
    d->callbacks.erase(id);
}
