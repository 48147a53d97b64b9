#pragma once

#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <chrono>
#include <functional>

class Sleeper;

// One action run once after a delay, on a Sleeper (tests pass a ManualClock).
// start() replaces the pending action, cancel() drops it, and destroying the
// owner drops it too: a dropped action never runs. A zero delay still waits
// for the sleeper. Main thread only.
class DelayedCall {
public:
    explicit DelayedCall(Sleeper &sleeper);
    ~DelayedCall();
    DelayedCall(const DelayedCall &) = delete;
    DelayedCall &operator=(const DelayedCall &) = delete;

    void start(std::chrono::milliseconds delay, std::function<void()> action);
    void cancel();
    bool pending() const { return m_pending; }
    // Only while nothing is pending.
    void setSleeper(Sleeper &sleeper) { m_sleeper = &sleeper; }

private:
    QCoro::Task<void> run(std::chrono::milliseconds delay, std::function<void()> action, CancelToken cancel);

    Sleeper *m_sleeper;
    CancelToken m_cancel;
    bool m_pending = false;
};
