/*
 * Sends a notification through a mock D-Bus notification server and follows the click back into
 * the app. The test posts a request with the local notification center, reads the Notify calls
 * that the mock recorded, then makes the mock emit the action signal and checks that the
 * coordinator activates the app and asks for the right note. The helpers use the mock's control
 * interface, while the presenter under test meets the same server as an ordinary client. Signals
 * and recorded calls arrive asynchronously, so each step waits for the one before it.
 */
#include "ShellFakes.h"

#include "account/DefaultsSessionStore.h"
#include "app/NotesPageSource.h"
#include "app/NotificationCoordinator.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppNotices.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/notifications/DBusNotificationPresenter.h"
#include "platform/notifications/LocalNotificationCenter.h"

#include "RunSync.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Blocks until the server replies. A failed call comes back as an error message rather than an
// exception, so a caller that reads the reply must check its type first.
QDBusMessage mockCall(const QString &method, const QVariantList &arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                       "org.freedesktop.DBus.Mock", method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

// The summaries of every Notify call the mock server got.
QStringList notifiedTitles() {
    const QDBusMessage reply = mockCall("GetMethodCalls", {QStringLiteral("Notify")});
    QStringList titles;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return titles;
    }
    // The reply is an array of structures, each a timestamp and the list of call arguments. The
    // reader is sequential, so the time has to be taken out to reach the arguments even though it
    // is not used.
    const auto array = reply.arguments().at(0).value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        qulonglong time = 0;
        QVariantList arguments;
        array.beginStructure();
        array >> time >> arguments;
        array.endStructure();
        // Notify takes the application name, the replaced id and the icon before the summary,
        // hence index 3. A shorter list gives an invalid variant and so an empty title.
        QVariant summary = arguments.value(3);
        if (summary.userType() == qMetaTypeId<QDBusVariant>()) {
            summary = summary.value<QDBusVariant>().variant();
        }
        titles.append(summary.toString());
    }
    array.endArray();
    return titles;
}

TEST(NotificationServer, APostedNotificationShowsAndItsClickReachesTheDelegate) {
    if (!qEnvironmentVariableIsSet("CORVANE_TEST_NOTIFICATIONS")) {
        GTEST_SKIP() << "No mock notification server on a private session bus (python3-dbusmock and "
                        "dbus-run-session are needed)";
    }
    QTemporaryDir folder;
    DelegateBasics basics;
    DBusNotificationPresenter presenter;
    LocalNotificationCenter center(presenter, basics.clock, basics.clock,
                                   folder.filePath(QStringLiteral("pending.json")));
    // "Authorised" means a notification server answers.
    EXPECT_TRUE(runSync(center.isAuthorized()));

    int activations = 0;
    NotificationCoordinator::Dependencies deps = basics.dependencies();
    deps.notifications = &center;
    deps.activateApp = [&] {
        ++activations;
    };
    // The coordinator keeps a pointer to the center, so it is declared later and destroyed
    // earlier.
    NotificationCoordinator delegate(std::move(deps));
    delegate.applicationDidFinishLaunching();
    QObject observer;
    QList<QVariantMap> opened;
    AppNotices::instance().observe(AppNotices::OpenNoteRequested, &observer,
                                   [&](const QVariantMap &info) { opened.append(info); });

    // The server may already hold calls from before this test, so the checks count from here.
    const int before = int(notifiedTitles().size());
    NotificationRequest request;
    request.identifier = QStringLiteral("note-ready.77");
    request.content.title = QStringLiteral("Your note is ready");
    request.content.body = QStringLiteral("Weekly sync");
    request.content.userInfo = {{"note_id", "77"}};
    runSync(center.add(request));
    ASSERT_TRUE(waitUntil([&] { return notifiedTitles().size() == before + 1; }));
    EXPECT_EQ(notifiedTitles().last(), QStringLiteral("Your note is ready"));

    // The server numbers notifications from 1: the newest has the highest id.
    const QVariantList arguments{QVariant::fromValue(QDBusVariant(uint(before + 1))),
                                 QVariant::fromValue(QDBusVariant(QStringLiteral("default")))};
    // The signature "us" is an unsigned 32-bit id and a string action key, which is why the id
    // above is cast to uint. With no earlier calls, `before` is 0 and the click is for id 1.
    mockCall("EmitSignal", {QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"),
                            QStringLiteral("us"), QVariant::fromValue(arguments)});
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(opened.first().value(QStringLiteral("noteId")).toLongLong(), 77);
}

} // namespace
