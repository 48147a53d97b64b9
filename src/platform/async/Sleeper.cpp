#include "Sleeper.h"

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
};

struct WakeAwaiter {
    std::shared_ptr<Wake> wake;
    std::chrono::milliseconds duration;
    CancelToken cancel;
    int callbackId = 0;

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
        callbackId = cancel.onCancel([w = wake] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [w] {
                    if (w->fired) {
                        return;
                    }
                    w->fired = true;
                    w->cancelled = true;
                    if (w->timer) {
                        w->timer->stop();
                        w->timer->deleteLater();
                        w->timer = nullptr;
                    }
                    w->handle.resume();
                },
                Qt::QueuedConnection);
        });
    }

    void await_resume() {
        cancel.removeCallback(callbackId);
        if (wake->cancelled) {
            throw CancelledError();
        }
    }
};

} // namespace

QCoro::Task<void> SystemSleeper::sleep(std::chrono::milliseconds duration, CancelToken cancel) {
    cancel.throwIfCancelled();
    // A named awaiter: GCC 12 destroys a temporary one twice when the coroutine resumes.
    WakeAwaiter awaiter{std::make_shared<Wake>(), std::max(duration, std::chrono::milliseconds(0)), cancel};
    co_await awaiter;
}

SystemSleeper &SystemSleeper::shared() {
    static SystemSleeper sleeper;
    return sleeper;
}
