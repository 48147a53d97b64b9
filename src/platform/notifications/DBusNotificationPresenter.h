#pragma once

#include "platform/notifications/NotificationPresenter.h"

#include <QDBusConnection>
#include <QHash>
#include <optional>

// Shows notifications through the desktop's org.freedesktop.Notifications
// server and turns its ActionInvoked / ActivationToken / NotificationClosed
// signals into responses. The bus is reached, and the signals listened to,
// when first needed: a start that shows no notification asks the bus nothing.
class DBusNotificationPresenter : public NotificationPresenter {
    Q_OBJECT
public:
    // On the session bus.
    explicit DBusNotificationPresenter(QObject *parent = nullptr);
    explicit DBusNotificationPresenter(QDBusConnection bus, QObject *parent = nullptr);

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
    // The bus, listened to from the first call on.
    QDBusConnection &bus();

    std::optional<QDBusConnection> m_bus;
    bool m_listening = false;
    QHash<uint, Shown> m_shown;
    std::optional<bool> m_bodyMarkup;
};
