/*
 * Parks each sleeping coroutine as a `Waiter` in `m_waiters` until `advance()` reaches its
 * deadline, its token is cancelled or shutdown ends it. These three can meet on one sleep, so
 * whichever comes first sets `done` before resuming and the others then leave the handle alone.
 */
#include "ManualClock.h"

#include "platform/async/PendingSleeps.h"
#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <algorithm>

struct ManualClock::Waiter {
    QDateTime deadline;
    quint64 order = 0;
    std::coroutine_handle<> handle;
    bool done = false;
    bool cancelled = false;

    // Resumes the sleep as cancelled, unless it has been resumed already.
    void endCancelled() {
        if (done) {
            return;
        }
        done = true;
        cancelled = true;
        handle.resume();
    }
};

struct ManualClock::Awaiter {
    ManualClock *clock;
    std::shared_ptr<Waiter> waiter;
    CancelToken cancel;
    int callbackId = 0;
    int pendingId = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        waiter->handle = handle;
        clock->m_waiters.push_back(waiter);
        // Ended at shutdown when neither the clock nor a cancel resumes it.
        pendingId = PendingSleeps::add([w = waiter] { w->endCancelled(); });
        // Queued, so the coroutine is resumed neither inside `cancel()` nor while it is still
        // suspending; a cancelled sleep therefore ends only once events are delivered.
        callbackId = cancel.onCancel([w = waiter] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [w] { w->endCancelled(); }, Qt::QueuedConnection);
        });
    }
    // Returns whether the wait was cancelled (never throws: see Sleeper.cpp).
    bool await_resume() {
        PendingSleeps::remove(pendingId);
        cancel.removeCallback(callbackId);
        return waiter->cancelled;
    }
};

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

ManualClock::~ManualClock() = default;

QCoro::Task<void> ManualClock::sleep(std::chrono::milliseconds duration, CancelToken cancel) {
    // Recorded before the checks, so cancelled and zero-length requests are listed too.
    m_requested.append(duration);
    cancel.throwIfCancelled();
    if (duration.count() <= 0) {
        co_return;
    }
    static quint64 order = 0;
    auto waiter = std::make_shared<Waiter>();
    waiter->deadline = m_now.addMSecs(duration.count());
    waiter->order = ++order;
    Awaiter awaiter{this, waiter, cancel};
    const bool cancelled = co_await awaiter;
    if (cancelled) {
        throw CancelledError();
    }
}

// Steps from deadline to deadline, so a resumed coroutine sees its own due time and may sleep
// again within the same call. With `advance(200ms)`, a sleep of 100 ms followed by one of 50 ms
// wakes at 100 and at 150, and the clock ends at 200.
void ManualClock::advance(std::chrono::milliseconds by) {
    const QDateTime target = m_now.addMSecs(by.count());
    for (;;) {
        std::erase_if(m_waiters, [](const auto &w) { return w->done; });
        auto due = std::min_element(m_waiters.begin(), m_waiters.end(), [](const auto &a, const auto &b) {
            // Equal deadlines wake in the order the sleeps began.
            return a->deadline != b->deadline ? a->deadline < b->deadline : a->order < b->order;
        });
        if (due == m_waiters.end() || (*due)->deadline > target) {
            break;
        }
        auto waiter = *due;
        m_waiters.erase(due);
        // After `setNow()` a deadline may lie in the past; time must not run back to it.
        if (waiter->deadline > m_now) {
            m_now = waiter->deadline;
        }
        waiter->done = true;
        waiter->handle.resume();
    }
    m_now = target;
}

bool ManualClock::advanceToNextSleep() {
    std::erase_if(m_waiters, [](const auto &w) { return w->done; });
    if (m_waiters.empty()) {
        return false;
    }
    auto next = std::min_element(m_waiters.begin(), m_waiters.end(),
                                 [](const auto &a, const auto &b) { return a->deadline < b->deadline; });
    // An overdue sleep gives 0, and `advance(0)` still resumes it. Other sleeps with the same
    // deadline wake in that call too.
    const qint64 ms = std::max<qint64>(0, m_now.msecsTo((*next)->deadline));
    advance(std::chrono::milliseconds(ms));
    return true;
}

int ManualClock::pendingSleeps() const {
    // Cancelled waiters stay in the list until the next advance, so they are skipped here.
    return int(std::count_if(m_waiters.begin(), m_waiters.end(), [](const auto &w) { return !w->done; }));
}
