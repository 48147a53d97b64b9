/*
 * Relays the login manager's sleep announcement from the system D-Bus as a Qt signal.
 */
#include "MacSleepWatcher.h"

#include <QDBusConnection>

MacSleepWatcher::MacSleepWatcher(QObject *parent) : QObject(parent) {}

MacSleepWatcher &MacSleepWatcher::system() {
    // Created once, on first use, and never deleted, so the returned reference stays valid.
    static MacSleepWatcher *instance = [] {
        auto *watcher = new MacSleepWatcher();
        QDBusConnection::systemBus().connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), watcher,
            SLOT(prepareForSleep(bool)));
        return watcher;
    }();
    return *instance;
}

void MacSleepWatcher::prepareForSleep(bool starting) {
    // The same D-Bus signal arrives with false after waking, which is ignored here.
    if (starting) {
        Q_EMIT willSleep();
    }
}
