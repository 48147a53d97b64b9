/*
 * Picks each wait of a request, charges it to the budget and reports the request as slow from its
 * second wait until destruction.
 */
#include "ServiceRetryLoop.h"

#include <algorithm>
#include <cmath>

ServiceRetryLoop::ServiceRetryLoop(std::optional<double> budget, ServiceRetryStatus &status)
    : m_budget(budget), m_status(status) {}

ServiceRetryLoop::~ServiceRetryLoop() {
    if (m_counted) {
        m_status.endSlowRequest();
    }
}

std::chrono::milliseconds ServiceRetryLoop::nextWait(const ServiceUnavailable &unavailable) {
    if (!m_budget) {
        throw APIError(APIError::Kind::serverError);
    }
    const double minimum = m_waits < int(minimumWaits.size()) ? minimumWaits[m_waits] : minimumWaits.back();
    const double retryAfter = unavailable.retryAfter();
    // Not-a-number is passed on explicitly, as the result of std::max would depend on argument
    // order.
    const double wait = std::isnan(retryAfter) ? retryAfter : std::max(retryAfter, minimum);
    // The negated test also fails for not-a-number.
    if (!(m_elapsed + wait <= *m_budget) || !std::isfinite(wait) || wait > longestWait) {
        // With a budget of 900 and "Retry-After: 0", twelve waits add up to 802 s; a thirteenth
        // would make 922 and throws.
        throw APIError(unavailable.exhausted());
    }
    if (m_waits >= 1 && !m_counted) {
        m_status.beginSlowRequest();
        m_counted = true;
    }
    m_elapsed += wait;
    ++m_waits;
    return std::chrono::milliseconds(static_cast<qint64>(wait * 1000.0));
}
