/*
 * Sends GetServerInformation to the notification service and reports whether a normal reply came
 * back; its content is not read.
 */
#include "platform/permissions/DBusNotificationServer.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace DBusNotificationServer {

QCoro::Task<bool> answers(QDBusConnection bus, std::chrono::milliseconds timeout) {
    if (!bus.isConnected()) {
        co_return false;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    const QDBusMessage reply = co_await bus.asyncCall(call, int(timeout.count()));
    // A timeout or a bus error also arrives as a message, but of type ErrorMessage, and so counts
    // as no.
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace DBusNotificationServer
