#pragma once

#include "platform/notifications/NotificationCategory.h"
#include "platform/notifications/NotificationRequest.h"
#include "platform/notifications/NotificationResponse.h"

#include <QCoroTask>
#include <QObject>

// Puts a notification on the desktop and reports what the user did with it.
class NotificationPresenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a notification server answers.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Shows the request's content now with these action buttons (a click on
    // the notification itself always answers the default action).
    virtual void present(const NotificationRequest &request, const QList<NotificationAction> &actions) = 0;

Q_SIGNALS:
    void responded(const NotificationResponse &response);
};
