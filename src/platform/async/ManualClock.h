#pragma once

#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"

#include <QList>
#include <coroutine>
#include <memory>
#include <vector>

// Clock and sleeper that only move when told to: advance() moves the time and
// resumes, in deadline order, every sleep that is due. A zero-length sleep
// completes at once. Every requested duration is recorded.
class ManualClock : public Clock, public Sleeper {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancelToken cancel = {}) override;

    // Moves time forward and resumes the sleeps that are due (synchronously).
    void advance(std::chrono::milliseconds by);
    // Advances straight to the earliest pending deadline; false when none.
    bool advanceToNextSleep();
    void setNow(const QDateTime &now) { m_now = now; }

    int pendingSleeps() const;
    // Every duration passed to sleep(), in order.
    const QList<std::chrono::milliseconds> &requestedSleeps() const { return m_requested; }

private:
    struct Waiter;
    struct Awaiter;
    QDateTime m_now;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
    QList<std::chrono::milliseconds> m_requested;
};
