#include "Sleeper.h"

#include "platform/async/PendingSleeps.h"
#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QTimer>
#include <coroutine>

namespace {

// One wake-up: whichever of the timer and the cancel token comes first resumes
// the sleeping coroutine, once. Resumption always happens from the event loop.
struct Wake {
    std::coroutine_handle<> handle;
    bool fired = false;
    bool cancelled = false;
    QTimer *timer = nullptr;

    // Resumes the sleep as cancelled, unless it has been resumed already.
    void endCancelled() {
        if (fired) {
            return;
        }
        fired = true;
        cancelled = true;
        if (timer) {
            timer->stop();
            timer->deleteLater();
            timer = nullptr;
        }
        handle.resume();
    }
};

struct WakeAwaiter {
    std::shared_ptr<Wake> wake;
    std::chrono::milliseconds duration;
    CancelToken cancel;
    int callbackId = 0;
    int pendingId = 0;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        wake->handle = handle;
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        wake->timer = timer;
        QObject::connect(timer, &QTimer::timeout, [w = wake] {
            if (w->fired) {
                return;
            }
            w->fired = true;
            w->timer->deleteLater();
            w->timer = nullptr;
            w->handle.resume();
        });
        timer->start(duration);
        // Ended at shutdown when neither the timer nor a cancel resumes it.
        pendingId = PendingSleeps::add([w = wake] { w->endCancelled(); });
        callbackId = cancel.onCancel([w = wake] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [w] { w->endCancelled(); }, Qt::QueuedConnection);
        });
    }

    // Returns whether the wait was cancelled. Throwing from await_resume is
    // avoided on purpose: GCC 12 can destroy the awaiter twice when it does.
    bool await_resume() {
        PendingSleeps::remove(pendingId);
        cancel.removeCallback(callbackId);
        return wake->cancelled;
    }
};

} // namespace

QCoro::Task<void> SystemSleeper::sleep(std::chrono::milliseconds duration, CancelToken cancel) {
    cancel.throwIfCancelled();
    WakeAwaiter awaiter{std::make_shared<Wake>(), std::max(duration, std::chrono::milliseconds(0)), cancel};
    const bool cancelled = co_await awaiter;
    if (cancelled) {
        throw CancelledError();
    }
}

SystemSleeper &SystemSleeper::shared() {
    static SystemSleeper sleeper;
    return sleeper;
}
