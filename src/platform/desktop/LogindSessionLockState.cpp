/*
 * Reads logind's LockedHint property with one blocking D-Bus call each time it is asked, so no
 * answer is cached.
 */
#include "LogindSessionLockState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

bool LogindSessionLockState::isLocked() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
    // Blocks the calling thread for up to 200 ms; a timeout comes back as an error message and so
    // ends in false below.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 200);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    // Properties.Get wraps its result in a D-Bus variant, hence the unwrapping before toBool().
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}
