#pragma once

#include "platform/notifications/NotificationRequest.h"

#include <QMetaType>
#include <QString>

// The user's answer to a shown notification: one of its category's actions,
// or the default action (a click on the notification itself).
struct NotificationResponse {
    static inline const QString DefaultActionIdentifier = QStringLiteral("default");

    QString requestIdentifier;
    QString actionIdentifier;
    NotificationContent content;
    // The desktop's activation token for raising the window, when it sent one.
    QString activationToken;
};

Q_DECLARE_METATYPE(NotificationResponse)
