/*
 * Turns logind's sleep announcement into the willSleep() signal, through one process-wide watcher
 * that is created on first use and never destroyed.
 */
#include "SleepWatcher.h"

#include <QDBusConnection>

SleepWatcher::SleepWatcher(QObject *parent) : QObject(parent) {}

SleepWatcher &SleepWatcher::system() {
    static SleepWatcher *instance = [] {
        auto *watcher = new SleepWatcher();
        QDBusConnection::systemBus().connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), watcher,
            SLOT(prepareForSleep(bool)));
        return watcher;
    }();
    return *instance;
}

void SleepWatcher::prepareForSleep(bool starting) {
    // logind sends this twice, with true before sleeping and false after waking.
    if (starting) {
        Q_EMIT willSleep();
    }
}
