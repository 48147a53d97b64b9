/*
 * Counts slow requests and derives the flag from the count, so overlapping requests clear it only
 * when the last one ends.
 */
#include "ServiceRetryStatus.h"

#include <algorithm>

ServiceRetryStatus::ServiceRetryStatus(QObject *parent) : QObject(parent) {}

ServiceRetryStatus &ServiceRetryStatus::shared() {
    static ServiceRetryStatus *status = new ServiceRetryStatus;
    return *status;
}

void ServiceRetryStatus::beginSlowRequest() {
    adjust(+1);
}

void ServiceRetryStatus::endSlowRequest() {
    adjust(-1);
}

void ServiceRetryStatus::adjust(qint64 delta) {
    const qint64 value = m_slowRequests + delta;
    // Clamped so that an unmatched end cannot cancel out a later begin.
    m_slowRequests = std::max<qint64>(value, 0);
    m_isSlow = value > 0;
    Q_EMIT isSlowChanged();
}
