/*
 * Forwards each probe to the helper that does the work. Only the sound query blocks on a server
 * for long enough to need a pool thread; its result returns through a promise, while the
 * notification check waits on the bus asynchronously.
 */
#include "platform/permissions/SystemPermissionProbes.h"

#include "platform/permissions/DBusNotificationServer.h"
#include "platform/permissions/DesktopSettingsLauncher.h"
#include "platform/permissions/PulseAudioSources.h"
#include "platform/permissions/X11DisplayAccess.h"

#include <QCoroFuture>
#include <QDBusConnection>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>

SystemPermissionProbes::SystemPermissionProbes(std::chrono::milliseconds notificationTimeout)
    : m_notificationTimeout(notificationTimeout) {}

QCoro::Task<AudioSourceState> SystemPermissionProbes::audioSources() {
    // QPromise can't be copied, so the task shares it through a pointer, which also keeps it alive
    // until the result is stored.
    auto promise = std::make_shared<QPromise<AudioSourceState>>();
    QFuture<AudioSourceState> future = promise->future();
    promise->start();
    // Captures only the promise, so the task does not depend on this object's lifetime.
    QThreadPool::globalInstance()->start([promise] {
        promise->addResult(PulseAudioSources::query());
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<bool> SystemPermissionProbes::notificationServerAnswers() {
    co_return co_await DBusNotificationServer::answers(QDBusConnection::sessionBus(), m_notificationTimeout);
}

DisplayAccess SystemPermissionProbes::displayAccess() {
    return X11DisplayAccess::probe();
}

bool SystemPermissionProbes::openSettings(SettingsPane pane) {
    return DesktopSettingsLauncher::launch(pane);
}
