/*
 * Stands in for a real notification centre by holding requests in plain lists and recording what
 * callers asked for. There is no clock: calendar and interval requests stay pending until removed
 * or replaced, whatever their date.
 */
#include "platform/notifications/MemoryNotificationCenter.h"

#include "platform/notifications/NotificationError.h"

QCoro::Task<bool> MemoryNotificationCenter::isAuthorized() {
    co_return m_authorized;
}

QCoro::Task<QList<NotificationRequest>> MemoryNotificationCenter::pendingRequests() {
    // Counted as soon as the call is made, since a QCoro task starts at once.
    ++m_pendingRequestCalls;
    QList<NotificationRequest> copy = m_pending;
    co_return copy;
}

void MemoryNotificationCenter::removePendingRequests(const QStringList &identifiers) {
    m_removeCalls.append(identifiers);
    m_pending.removeIf(
        [&identifiers](const auto &request) { return identifiers.contains(request.identifier); });
}

QCoro::Task<void> MemoryNotificationCenter::add(NotificationRequest request) {
    // Recorded before the failure check, so addCalls() also shows the attempts that were refused.
    m_addCalls.append(request);
    if (m_failingAdds) {
        throw NotificationError(NotificationError::Kind::NotStored);
    }
    if (request.trigger.kind == NotificationTrigger::Kind::Immediate) {
        m_shown.append(request);
        co_return;
    }
    putPending(request);
}

void MemoryNotificationCenter::setCategories(const QList<NotificationCategory> &categories) {
    m_categories = categories;
}

void MemoryNotificationCenter::putPending(const NotificationRequest &request) {
    // A replaced request moves to the end, which shows in the order of pendingIdentifiers().
    m_pending.removeIf([&request](const auto &other) { return other.identifier == request.identifier; });
    m_pending.append(request);
}

QStringList MemoryNotificationCenter::pendingIdentifiers() const {
    QStringList identifiers;
    for (const auto &request : m_pending) {
        identifiers.append(request.identifier);
    }
    return identifiers;
}

// Resets the call records only; pending and shown requests, categories and the two switches stay.
void MemoryNotificationCenter::clearCalls() {
    m_removeCalls.clear();
    m_addCalls.clear();
    m_pendingRequestCalls = 0;
}
