/*
 * Carries one result from whichever thread delivers it to an awaiting coroutine. The state's mutex
 * guards the done flag, the error and the single waiter slot, so complete() either finds a stored
 * waiter to resume or leaves a result that the awaiter picks up without suspending.
 */
#include "MainThreadCompletion.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

MainThreadCompletion::MainThreadCompletion() : d(std::make_shared<MainThreadCompletionState>()) {}

void MainThreadCompletion::complete(const QString &error) const {
    std::coroutine_handle<> waiter;
    {
        std::lock_guard lock(d->mutex);
        if (d->done) {
            return;
        }
        d->done = true;
        d->error = error;
        waiter = std::exchange(d->waiter, {});
    }
    if (waiter) {
        // Always resume from the event loop, never inside the caller's stack.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

void MainThreadCompletion::expireAfter(std::chrono::milliseconds timeout, const QString &timeoutText) const {
    // The copy keeps the state alive until the timer fires; a timeout after completion changes
    // nothing.
    MainThreadCompletion self = *this;
    QTimer::singleShot(timeout, QCoreApplication::instance(),
                       [self, timeoutText] { self.complete(timeoutText); });
}

bool MainThreadCompletion::isDone() const {
    std::lock_guard lock(d->mutex);
    return d->done;
}

bool MainThreadCompletion::Awaiter::await_ready() const {
    std::lock_guard lock(state->mutex);
    return state->done;
}

bool MainThreadCompletion::Awaiter::await_suspend(std::coroutine_handle<> handle) const {
    std::lock_guard lock(state->mutex);
    // complete() may have run since await_ready(); returning false then continues the coroutine at
    // once, as nobody would resume a waiter stored now.
    if (state->done) {
        return false;
    }
    state->waiter = handle;
    return true;
}

QString MainThreadCompletion::Awaiter::await_resume() const {
    std::lock_guard lock(state->mutex);
    return state->error;
}
