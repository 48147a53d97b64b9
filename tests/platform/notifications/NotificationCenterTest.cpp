/*
 * Drives LocalNotificationCenter through adding, firing, saving and reloading requests, first with
 * a presenter that only records and then with the D-Bus presenter against a mock server. Time
 * comes from a ManualClock, so a request falls due only when a test moves the clock. Pending
 * requests live in a JSON file in a temporary folder, and a second center made on the same path
 * plays the part of a restarted app. The D-Bus test follows the whole circle: a due reminder is
 * shown, its action comes back as a signal, and the scheduler answers with a new request.
 */
#include "RunSync.h"
#include "platform/async/ManualClock.h"
#include "platform/notifications/DBusNotificationPresenter.h"
#include "platform/notifications/LocalNotificationCenter.h"
#include "tasks/TaskReminderScheduler.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QTimeZone kBerlin("Europe/Berlin");

// Shows nothing; records what would be shown.
class RecordingPresenter : public NotificationPresenter {
public:
    QCoro::Task<bool> isAvailable() override { co_return true; }
    void present(const NotificationRequest &request, const QList<NotificationAction> &actions) override {
        // Entries stay in the order they were presented, which lets a test count them and tell
        // when each came.
        shown.append({request, actions});
    }
    QList<std::pair<NotificationRequest, QList<NotificationAction>>> shown;
};

const QString kTaskId = QStringLiteral("7D3A1C2E-0B4F-4A8E-9C61-2F5E8D9B0A13");

// The content is the same for each request; only the identifier and the trigger differ. The
// task_id in it is what the D-Bus test expects to find again in the response.
NotificationRequest request(const QString &identifier, const NotificationTrigger &trigger) {
    return {identifier,
            {"Call Ana", "Bring the notes", "TASK_REMINDER", {{"task_id", kTaskId}, {"note_id", 42}}, true},
            trigger};
}

DateComponents dailyAt(int hour, int minute) {
    DateComponents components;
    components.hour = hour;
    components.minute = minute;
    return components;
}

class LocalCenterTest : public ::testing::Test {
protected:
    // The one ManualClock fills both clock parameters, so the center's idea of now and its waiting
    // cannot drift apart. Calling this again reads what an earlier center left at path().
    std::unique_ptr<LocalNotificationCenter> makeCenter(NotificationPresenter &shownBy) {
        return std::make_unique<LocalNotificationCenter>(shownBy, clock, clock, path(), kBerlin);
    }
    QString path() const { return dir.filePath("Notifications/pending.json"); }

    QTemporaryDir dir;
    // Noon UTC is 13:00 in Berlin, on the day before the clocks go forward there.
    ManualClock clock{QDateTime(QDate(2026, 3, 28), QTime(12, 0), QTimeZone::utc())};
    RecordingPresenter presenter;
};

TEST_F(LocalCenterTest, DailyTriggerInTheSpringForwardGapFiresAtThree) {
    auto center = makeCenter(presenter);
    runSync(center->add(request("daily", NotificationTrigger::calendar(dailyAt(2, 30), true))));
    const QDateTime threeOClock(QDate(2026, 3, 29), QTime(3, 0), kBerlin);
    EXPECT_EQ(center->nextFireDate("daily"), threeOClock);

    // 03:00 CEST is 01:00 UTC, 13 hours after the clock's start, so this step stops one second
    // short of it. The next step shows that the request fires on that second and not before.
    clock.advance(std::chrono::milliseconds(clock.now().msecsTo(threeOClock) - 1000));
    EXPECT_TRUE(presenter.shown.isEmpty());
    clock.advance(1s);
    ASSERT_EQ(presenter.shown.size(), 1);
    // Repeats: the next day at 02:30 (CEST).
    EXPECT_EQ(center->nextFireDate("daily"), QDateTime(QDate(2026, 3, 30), QTime(2, 30), kBerlin));
}

TEST_F(LocalCenterTest, PendingRequestsSurviveARestart) {
    {
        auto center = makeCenter(presenter);
        runSync(center->add(request("snooze", NotificationTrigger::after(600s))));
        runSync(center->add(request("daily", NotificationTrigger::calendar(dailyAt(9, 0), true))));
        // 14:00 in Berlin is 13:00 UTC, an hour ahead of the clock, so this one-shot is still
        // pending at the first restart.
        runSync(center->add(
            request("once", NotificationTrigger::calendar({2026, 3, 28, std::nullopt, 14, 0}, false))));
        runSync(center->add(request("gone", NotificationTrigger::after(60s))));
        center->removePendingRequests({"gone"});
    }
    auto center = makeCenter(presenter);
    const auto pending = runSync(center->pendingRequests());
    ASSERT_EQ(pending.size(), 3);
    // Requests come back in the order they were added, and equal to what was added, content and
    // trigger included.
    EXPECT_EQ(pending[0], request("snooze", NotificationTrigger::after(600s)));
    // The clock has not moved since the request was added, so 600 seconds from now is still its
    // first due time.
    EXPECT_EQ(center->nextFireDate("snooze"), clock.now().addSecs(600));

    // Later, after everything passed while the app was not running: the
    // one-shots are dropped unseen and the daily one moves on.
    center.reset();
    // The old center is gone before the clock jumps 24 hours. In between, "snooze" was due at
    // 12:10 UTC, "once" at 13:00 UTC and "daily" at 07:00 UTC the next morning, 09:00 in Berlin.
    clock.setNow(QDateTime(QDate(2026, 3, 29), QTime(12, 0), QTimeZone::utc()));
    center = makeCenter(presenter);
    const auto later = runSync(center->pendingRequests());
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0].identifier, "daily");
    EXPECT_EQ(center->nextFireDate("daily"), QDateTime(QDate(2026, 3, 30), QTime(9, 0), kBerlin));
    EXPECT_TRUE(presenter.shown.isEmpty());
}

TEST_F(LocalCenterTest, ADamagedFileStartsEmpty) {
    // Opening a file for writing does not create its folder, so the folder has to be there first.
    QDir().mkpath(dir.filePath("Notifications"));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This is well-formed JSON of the wrong shape: the identifier is a number and the trigger is
    // absent. The reading of the fields is tested here, not only the parser.
    file.write(R"([{"request": {"identifier": 5}}])");
    file.close();
    auto center = makeCenter(presenter);
    EXPECT_TRUE(runSync(center->pendingRequests()).isEmpty());
}

// Against a mock notification server on a private session bus.
class DBusCenterTest : public LocalCenterTest {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the body can rely on the mock
        // being there.
        if (!qEnvironmentVariableIsSet("CORVANE_TEST_NOTIFICATIONS")) {
            GTEST_SKIP() << "No mock notification server on a private session bus (python3-dbusmock and "
                            "dbus-run-session are needed)";
        }
    }

    static QDBusMessage mockCall(const QString &method, const QVariantList &arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                           "org.freedesktop.DBus.Mock", method);
        call.setArguments(arguments);
        // The call blocks until the mock replies. A failure comes back as an error message and not
        // as an exception, so a caller that needs the result has to check the reply's type.
        return QDBusConnection::sessionBus().call(call);
    }

    static QVariant plain(QVariant value) {
        // canConvert alone would also accept types that merely convert to a QDBusVariant; the type
        // id check limits the unwrapping to real ones. Other values pass through unchanged.
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        }
        return value;
    }

    // The argument lists of every Notify call so far.
    static QList<QVariantList> notifyCalls() {
        const QDBusMessage reply = mockCall("GetMethodCalls", {QStringLiteral("Notify")});
        QList<QVariantList> calls;
        // An error reply gives an empty list, so a test that waits for calls runs into its time
        // limit instead of reading arguments that are not there.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return calls;
        }
        // The reply is an array of structures, each a time and the call's argument list. It is
        // read in wire order, and each structure must be closed before atEnd() is asked again.
        const auto array = reply.arguments().at(0).value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            qulonglong time = 0;
            QVariantList arguments;
            array.beginStructure();
            array >> time >> arguments;
            array.endStructure();
            // The arguments arrive wrapped as D-Bus variants, and toString() on a wrapped one
            // would not give its text.
            for (QVariant &argument : arguments) {
                argument = plain(argument);
            }
            calls.append(arguments);
        }
        array.endArray();
        return calls;
    }

    static void invoke(uint id, const QString &action) {
        // The signature "us" below means an unsigned 32-bit number and a string, so the id has to
        // be a uint here.
        const QVariantList arguments{QVariant::fromValue(QDBusVariant(id)),
                                     QVariant::fromValue(QDBusVariant(action))};
        mockCall("EmitSignal",
                 {QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"),
                  QStringLiteral("us"), QVariant::fromValue(arguments)});
    }
};

TEST_F(DBusCenterTest, ADueReminderIsShownAndItsActionReachesTheScheduler) {
    DBusNotificationPresenter dbus;
    // Locals are destroyed in reverse order: the scheduler goes first, then the center, then the
    // presenter the center was given.
    auto center = makeCenter(dbus);
    EXPECT_TRUE(runSync(center->isAuthorized()));
    TaskReminderScheduler scheduler(*center, clock, clock, {});
    // With the scheduler as context object, the connection ends when the scheduler does, so the
    // lambda cannot run on a destroyed one.
    QObject::connect(
        center.get(), &NotificationCenter::responded, &scheduler,
        [&scheduler](const NotificationResponse &response) { scheduler.handleResponse(response); });
    // This has to come before the reminder is due: the request carries only the name
    // TASK_REMINDER, and the button titles expected below belong to that category.
    scheduler.start(nullptr); // registers the reminder category

    // The mock keeps its log across tests, so the checks count from here and not from zero.
    const int before = int(notifyCalls().size());
    NotificationRequest reminder = request("task-reminder." + kTaskId, NotificationTrigger::after(2s));
    reminder.content.body = "Bring <b>notes</b> & slides";
    runSync(center->add(reminder));
    clock.advance(1999ms);
    // Lets anything already queued go out, so that a reminder shown one millisecond early would be
    // seen by the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(notifyCalls().size(), before);
    clock.advance(1ms);

    ASSERT_TRUE(waitUntil([&] { return notifyCalls().size() == before + 1; }));
    const QVariantList notify = notifyCalls().last();
    // In a Notify call, argument 3 is the summary, 4 the body and 5 the actions. The body may hold
    // markup, so its own < and & must arrive escaped.
    EXPECT_EQ(notify.at(3).toString(), "Call Ana");
    EXPECT_EQ(notify.at(4).toString(), "Bring &lt;b&gt;notes&lt;/b&gt; &amp; slides");
    // The list is still a QDBusArgument and needs the cast. It is flat, with each action's id
    // followed by its title; "default" has an empty one.
    const QStringList actions = qdbus_cast<QStringList>(notify.at(5));
    EXPECT_EQ(actions, (QStringList{"default", "", "TASK_REMINDER_DONE", "Mark as done",
                                    "TASK_REMINDER_SNOOZE", "Snooze 10 minutes"}));
    EXPECT_TRUE(runSync(center->pendingRequests()).isEmpty());

    // The server hands out ids from 1; the newest notification has the highest.
    QSignalSpy responses(center.get(), &NotificationCenter::responded);
    // The spy is in place before the signal goes out; made later, it could miss the response.
    invoke(uint(before + 1), "TASK_REMINDER_SNOOZE");
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 1; }));
    const auto response = responses.at(0).at(0).value<NotificationResponse>();
    EXPECT_EQ(response.actionIdentifier, "TASK_REMINDER_SNOOZE");
    EXPECT_EQ(response.content.userInfo.value("task_id"), kTaskId);
    // The scheduler answered the snooze: the same reminder again in ten minutes.
    ASSERT_TRUE(waitUntil([&] { return runSync(center->pendingRequests()).size() == 1; }));
    EXPECT_EQ(runSync(center->pendingRequests()).at(0).identifier, "task-reminder-snooze." + kTaskId);
    // Real time passes in the waits above, but the manual clock stands still, so the ten minutes
    // can be compared exactly.
    EXPECT_EQ(center->nextFireDate("task-reminder-snooze." + kTaskId), clock.now().addSecs(600));
}

} // namespace
