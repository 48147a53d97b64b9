#pragma once

#include <QList>
#include <QString>

// A button of a notification: the identifier comes back in the response.
struct NotificationAction {
    QString identifier;
    QString title;

    friend bool operator==(const NotificationAction &, const NotificationAction &) = default;
};

// The actions shown with every notification of one category.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;

    friend bool operator==(const NotificationCategory &, const NotificationCategory &) = default;
};
