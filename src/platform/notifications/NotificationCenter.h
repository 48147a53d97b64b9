#pragma once

#include "platform/notifications/NotificationCategory.h"
#include "platform/notifications/NotificationRequest.h"
#include "platform/notifications/NotificationResponse.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

// The app's local notifications: pending requests by identifier, fired by
// their triggers, shown with their category's actions. Every user response is
// emitted as responded(). Main thread only.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether notifications can be shown at all.
    virtual QCoro::Task<bool> isAuthorized() = 0;
    // The requests waiting for their trigger.
    virtual QCoro::Task<QList<NotificationRequest>> pendingRequests() = 0;
    // Forgets the pending requests with these identifiers (unknown ones are ignored).
    virtual void removePendingRequests(const QStringList &identifiers) = 0;
    // Adds (or replaces) a request. Throws NotificationError when it cannot be kept.
    virtual QCoro::Task<void> add(NotificationRequest request) = 0;
    // Replaces the app's categories.
    virtual void setCategories(const QList<NotificationCategory> &categories) = 0;

Q_SIGNALS:
    void responded(const NotificationResponse &response);
};
