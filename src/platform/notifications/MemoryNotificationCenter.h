#pragma once

#include "platform/notifications/NotificationCenter.h"

#include <QList>

// Test double: keeps requests in memory, fires nothing by itself, records
// every call. Requests added with an immediate trigger land in shown().
class MemoryNotificationCenter : public NotificationCenter {
    Q_OBJECT
public:
    using NotificationCenter::NotificationCenter;

    QCoro::Task<bool> isAuthorized() override;
    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    void removePendingRequests(const QStringList &identifiers) override;
    QCoro::Task<void> add(NotificationRequest request) override;
    void setCategories(const QList<NotificationCategory> &categories) override;

    void setAuthorized(bool authorized) { m_authorized = authorized; }
    // Every add() fails with NotificationError while set.
    void setFailingAdds(bool failing) { m_failingAdds = failing; }
    // Puts a request straight into the pending list (as if added earlier).
    void putPending(const NotificationRequest &request);
    // Answers a notification as the user would.
    void respond(const NotificationResponse &response) { Q_EMIT responded(response); }

    QList<NotificationRequest> pending() const { return m_pending; }
    QStringList pendingIdentifiers() const;
    QList<NotificationRequest> shown() const { return m_shown; }
    QList<NotificationCategory> categories() const { return m_categories; }
    QList<QStringList> removeCalls() const { return m_removeCalls; }
    QList<NotificationRequest> addCalls() const { return m_addCalls; }
    int pendingRequestCalls() const { return m_pendingRequestCalls; }
    void clearCalls();

private:
    bool m_authorized = true;
    bool m_failingAdds = false;
    QList<NotificationRequest> m_pending;
    QList<NotificationRequest> m_shown;
    QList<NotificationCategory> m_categories;
    QList<QStringList> m_removeCalls;
    QList<NotificationRequest> m_addCalls;
    int m_pendingRequestCalls = 0;
};
