#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <chrono>

// Asks the session bus for a desktop notification server (activating one that
// is installed but not running).
namespace DBusNotificationServer {

QCoro::Task<bool> answers(QDBusConnection bus, std::chrono::milliseconds timeout);

} // namespace DBusNotificationServer
