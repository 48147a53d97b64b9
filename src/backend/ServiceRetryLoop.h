#pragma once

#include "backend/RequestContext.h"
#include "backend/ServiceRetryStatus.h"
#include "backend/ServiceUnavailable.h"
#include "platform/async/Sleeper.h"

#include <QCoroTask>
#include <array>
#include <chrono>
#include <optional>

// The waiting policy of one request while the service answers 503: waits of
// at least 2, 5, 15, 30, 30, 60, 60, 120 s (then 120 s), or the server's
// longer "Retry-After", as long as the waits together stay within the budget.
// A request about to make its second wait is counted slow in the status until
// the loop ends, however it ends.
class ServiceRetryLoop {
public:
    static constexpr std::array<double, 8> minimumWaits{2, 5, 15, 30, 30, 60, 60, 120};
    // Longer waits are treated as a budget overrun (a wait that long is no wait).
    static constexpr double longestWait = 24 * 60 * 60;

    ServiceRetryLoop(std::optional<double> budget, ServiceRetryStatus &status);
    ~ServiceRetryLoop();
    ServiceRetryLoop(const ServiceRetryLoop &) = delete;
    ServiceRetryLoop &operator=(const ServiceRetryLoop &) = delete;

    // The wait before the next attempt; throws APIError when the request must
    // not wait (no budget: serverError; over budget: unavailable.exhausted()).
    std::chrono::milliseconds nextWait(const ServiceUnavailable &unavailable);

private:
    std::optional<double> m_budget;
    ServiceRetryStatus &m_status;
    int m_waits = 0;
    double m_elapsed = 0;
    bool m_counted = false;
};

// Runs `attempt` (a callable returning QCoro::Task<T>) until it ends with
// anything but ServiceUnavailable, waiting between attempts by the loop's rules
// on `sleeper`. Cancelling context.cancel during a wait throws CancelledError.
template <typename T, typename Attempt>
QCoro::Task<T> performWithServiceRetry(Attempt attempt, RequestContext context, Sleeper &sleeper,
                                       ServiceRetryStatus &status) {
    ServiceRetryLoop loop(context.budget, status);
    for (;;) {
        std::optional<ServiceUnavailable> unavailable;
        auto attempting = attempt();
        try {
            co_return co_await std::move(attempting);
        } catch (const ServiceUnavailable &error) {
            unavailable = error;
        }
        auto waiting = sleeper.sleep(loop.nextWait(*unavailable), context.cancel);
        co_await std::move(waiting);
    }
}
