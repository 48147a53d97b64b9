#pragma once

#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <chrono>

// Awaitable waits, injectable so tests never wait for real.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    // Resumes after `duration`; throws CancelledError when `cancel` fires first
    // (or had fired already).
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancelToken cancel = {}) = 0;
};

// Sleeps on the main loop's timers.
class SystemSleeper : public Sleeper {
public:
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancelToken cancel = {}) override;
    static SystemSleeper &shared();
};
