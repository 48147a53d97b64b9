#pragma once

#include "platform/notifications/NotificationPresenter.h"

#include <QDBusConnection>
#include <QHash>
#include <optional>

// Shows notifications through the desktop's org.freedesktop.Notifications
// server and turns its ActionInvoked / ActivationToken / NotificationClosed
// signals into responses.
class DBusNotificationPresenter : public NotificationPresenter {
    Q_OBJECT
public:
    explicit DBusNotificationPresenter(QDBusConnection bus = QDBusConnection::sessionBus(),
                                       QObject *parent = nullptr);

    QCoro::Task<bool> isAvailable() override;
    void present(const NotificationRequest &request, const QList<NotificationAction> &actions) override;

    // The Notify arguments for a request (exposed for tests).
    static QVariantList notifyArguments(const NotificationRequest &request,
                                        const QList<NotificationAction> &actions, bool bodyMarkup);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onActivationToken(uint id, const QString &token);
    void onClosed(uint id, uint reason);

private:
    struct Shown {
        QString identifier;
        NotificationContent content;
        QString activationToken;
    };

    QCoro::Task<void> show(NotificationRequest request, QList<NotificationAction> actions);
    QCoro::Task<bool> bodyMarkup();

    QDBusConnection m_bus;
    QHash<uint, Shown> m_shown;
    std::optional<bool> m_bodyMarkup;
};
