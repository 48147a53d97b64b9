/*
 * Sends notifications as D-Bus Notify calls and matches the server's later signals to them by id.
 * present() starts the show() coroutine, which learns from bodyMarkup() how to write the body,
 * sends the call and files the request in m_shown under the id from the reply. An activation token
 * is added to that entry, an invoked action turns it into a responded signal, and closing removes
 * it. The presenter can be deleted while a reply is pending, so these coroutines hold a QPointer
 * and check it before using members again.
 */
#include "platform/notifications/DBusNotificationPresenter.h"

#include "platform/core/Log.h"
#include "platform/permissions/DBusNotificationServer.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QPointer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Limits each call, so a server that does not answer cannot keep a coroutine waiting for good.
constexpr int kCallTimeoutMs = 5000;

} // namespace

DBusNotificationPresenter::DBusNotificationPresenter(QObject *parent) : NotificationPresenter(parent) {}

DBusNotificationPresenter::DBusNotificationPresenter(QDBusConnection bus, QObject *parent)
    : NotificationPresenter(parent), m_bus(std::move(bus)) {}

QDBusConnection &DBusNotificationPresenter::bus() {
    if (!m_bus) {
        m_bus = QDBusConnection::sessionBus();
    }
    // Kept apart from the check of m_bus, because a bus passed to the constructor is already set
    // but not yet listened to.
    if (!m_listening) {
        // Before the first call: a notification's signals can come only after its Notify.
        m_listening = true;
        // The slots are found by these strings at run time, so renaming one or changing its
        // parameters breaks the connection without a compile error.
        m_bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                       SLOT(onActionInvoked(uint, QString)));
        m_bus->connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                       SLOT(onActivationToken(uint, QString)));
        m_bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                       SLOT(onClosed(uint, uint)));
    }
    return *m_bus;
}

QCoro::Task<bool> DBusNotificationPresenter::isAvailable() {
    // The coroutine keeps its own handle to the connection and uses no member after the wait, so
    // it needs no QPointer.
    QDBusConnection connection = bus();
    auto answers = DBusNotificationServer::answers(connection, std::chrono::milliseconds(kCallTimeoutMs));
    const bool available = co_await std::move(answers);
    co_return available;
}

QVariantList DBusNotificationPresenter::notifyArguments(const NotificationRequest &request,
                                                        const QList<NotificationAction> &actions,
                                                        bool bodyMarkup) {
    // The protocol takes actions as a flat list of key and label in turn. The default action,
    // invoked by clicking the notification itself, comes first with an empty label; one action
    // "done" titled "Done" makes the list default, "", "done", "Done".
    QStringList actionList{NotificationResponse::DefaultActionIdentifier, QString()};
    for (const NotificationAction &action : actions) {
        actionList << action.identifier << action.title;
    }
    // The protocol wants the urgency as a byte, where 1 is normal. A plain int would go out as
    // another D-Bus type.
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
    };
    const QString desktopEntry = QGuiApplication::desktopFileName();
    if (!desktopEntry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    }
    if (request.content.sound) {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // Servers with body markup read the body as HTML: task text must stay text.
    const QString body = bodyMarkup ? request.content.body.toHtmlEscaped() : request.content.body;
    // Order and types must fit the signature of Notify, hence the explicit uint and int. The 0
    // asks for a new notification instead of replacing one, the empty string names no icon, and -1
    // leaves the display time to the server.
    return {QGuiApplication::applicationDisplayName(),
            uint(0),
            QString(),
            request.content.title,
            body,
            actionList,
            hints,
            int(-1)};
}

void DBusNotificationPresenter::present(const NotificationRequest &request,
                                        const QList<NotificationAction> &actions) {
    // A QCoro task starts running when it is called and goes on when its handle is dropped, so the
    // notification is still sent. show() takes its parameters by value because the caller's
    // references may be gone by the time it resumes.
    auto task = show(request, actions);
    Q_UNUSED(task)
}

QCoro::Task<bool> DBusNotificationPresenter::bodyMarkup() {
    if (m_bodyMarkup) {
        co_return *m_bodyMarkup;
    }
    QPointer<DBusNotificationPresenter> self(this);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    QDBusPendingCall pending = bus().asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    // An error or a timeout counts as no markup, so the body is then sent unescaped as plain text.
    const bool markup = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                        reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
    // Only a real reply is remembered. After a failure the next notification asks again.
    if (self && reply.type() == QDBusMessage::ReplyMessage) {
        self->m_bodyMarkup = markup;
    }
    co_return markup;
}

QCoro::Task<void> DBusNotificationPresenter::show(NotificationRequest request,
                                                  QList<NotificationAction> actions) {
    QPointer<DBusNotificationPresenter> self(this);
    auto markupTask = bodyMarkup();
    const bool markup = co_await std::move(markupTask);
    if (!self) {
        co_return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call.setArguments(notifyArguments(request, actions, markup));
    QDBusPendingCall pending = self->bus().asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    // Checked a second time because the object may also have gone during this wait.
    if (!self) {
        co_return;
    }
    // Without an id from the server no signal could be matched, so nothing is filed.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Notifications"),
                    QStringLiteral("Notify failed: ") + reply.errorName());
        co_return;
    }
    const uint id = reply.arguments().constFirst().toUInt();
    // The token starts empty and is filled in by onActivationToken if the server sends one.
    self->m_shown.insert(id, Shown{request.identifier, request.content, {}});
}

void DBusNotificationPresenter::onActionInvoked(uint id, const QString &actionKey) {
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd()) {
        return; // another application's notification, or one shown by an earlier run
    }
    // Copies the entry, so a receiver of the signal does not depend on it staying in m_shown. The
    // token is included only if its signal came before this one. The entry stays until the
    // notification is closed.
    NotificationResponse response{shown->identifier, actionKey, shown->content, shown->activationToken};
    Q_EMIT responded(response);
}

void DBusNotificationPresenter::onActivationToken(uint id, const QString &token) {
    const auto shown = m_shown.find(id);
    if (shown != m_shown.end()) {
        shown->activationToken = token;
    }
}

// The entry goes whatever the reason, so m_shown does not keep growing; signals that still arrive
// for this id are then ignored.
void DBusNotificationPresenter::onClosed(uint id, uint reason) {
    Q_UNUSED(reason)
    m_shown.remove(id);
}
