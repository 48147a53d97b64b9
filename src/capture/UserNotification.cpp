/*
 * Sends a title and body to the installed notification centre in a detached coroutine, so the
 * caller neither waits nor learns the outcome. The centre is held in a QPointer: once it is
 * destroyed, installed() returns null and post() does nothing.
 */
#include "UserNotification.h"

#include "platform/core/Log.h"
#include "platform/notifications/NotificationCenter.h"

#include <QPointer>
#include <QUuid>

namespace {

QPointer<NotificationCenter> &center() {
    static QPointer<NotificationCenter> instance;
    return instance;
}

QCoro::Task<void> deliver(QPointer<NotificationCenter> target, NotificationRequest request) {
    bool failed = false;
    try {
        QCoro::Task<void> adding = target->add(std::move(request));
        co_await std::move(adding);
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Notifications"),
                    QStringLiteral("A notification couldn’t be shown"));
    }
}

} // namespace

void UserNotification::install(NotificationCenter *target) {
    center() = target;
}

NotificationCenter *UserNotification::installed() {
    return center().data();
}

void UserNotification::post(const QString &title, const QString &body) {
    QPointer<NotificationCenter> target = center();
    if (!target) {
        return;
    }
    NotificationRequest request;
    request.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    request.content.title = title;
    request.content.body = body;
    request.trigger = NotificationTrigger::immediate();
    // Dropping the returned task does not cancel it: a QCoro task starts at once and runs to its
    // end on its own.
    deliver(target, std::move(request));
}
