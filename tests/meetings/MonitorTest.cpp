/*
 * Checks how the monitor turns reads of its source into published user lists, with an in-memory
 * source whose values, failures and notifications the tests script. A test fills the source,
 * starts the monitor, changes the source and then triggers a read through reload() or one of the
 * fire functions. The fixture records published lists and log lines, and the source counts
 * registrations and reads, so a read that changed nothing can be told from one that never
 * happened.
 */
#include "Printers.h"
#include "meetings/MicrophoneActivityMonitor.h"
#include "platform/audio/MemoryMicrophoneUseSource.h"
#include "platform/core/Log.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Object = MemoryMicrophoneUseSource::Object;

MicrophoneUser user(qint32 pid, const char *bundleID) {
    return {pid, QString::fromUtf8(bundleID)};
}

class MonitorTest : public ::testing::Test {
protected:
    MonitorTest() {
        monitor.onChange = [this](const QList<MicrophoneUser> &users) {
            published.append(users);
        };
        // The sink is shared by the whole process and this one captures the fixture, so the
        // destructor has to put the previous sink back before the fixture is gone.
        previousSink = Log::setSink([this](const QString &line) { lines.append(line); });
    }
    ~MonitorTest() override { Log::setSink(previousSink); }

    // The order is what a list read returns and the hash holds the values behind each id, so a
    // test can drop an id from the list while its values still say it is running.
    void setObjects(QList<quint32> order, QHash<quint32, Object> objects) {
        source.order = std::move(order);
        source.objects = std::move(objects);
    }

    // Declared before the monitor, which is constructed from it and has to be destroyed first.
    MemoryMicrophoneUseSource source;
    MicrophoneActivityMonitor monitor{source};
    QList<QList<MicrophoneUser>> published;
    QStringList lines;
    Log::Sink previousSink;
};

} // namespace

TEST_F(MonitorTest, StartIsIdempotentAndAFailedStartStaysStopped) {
    setObjects({7}, {{7, Object{1u, 501, QStringLiteral("us.zoom.xos")}}});
    source.listRegistrationFails = true;
    monitor.start();
    EXPECT_FALSE(monitor.isStarted());
    // A reload on a stopped monitor must not touch the source, hence zero list reads.
    monitor.reload();
    EXPECT_EQ(source.listReads, 0);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(lines.isEmpty());

    source.listRegistrationFails = false;
    monitor.start();
    ASSERT_TRUE(monitor.isStarted());
    monitor.start();
    EXPECT_EQ(source.listRegistrations, 2); // the failed one and one more, not a third
    EXPECT_EQ(source.listReads, 1);
    EXPECT_EQ(published, (QList<QList<MicrophoneUser>>{{user(501, "us.zoom.xos")}}));
    EXPECT_EQ(lines, QStringList{QStringLiteral("🎙️ [MeetingDetection] Mic users: us.zoom.xos (501)")});
}

TEST_F(MonitorTest, ReadsDecideWhoIsAUser) {
    const auto own = qint32(QCoreApplication::applicationPid());
    // A user needs a running flag of exactly 1 and a readable, nonzero process id that isn't this
    // process's own. Of the eight objects only 1 and 7 pass; flag 2 is refused like 0. An
    // unreadable bundle id doesn't exclude object 7, it just becomes an empty string.
    setObjects({1, 2, 3, 4, 5, 6, 7, 8},
               {
                   {1, Object{1u, 100, QStringLiteral("a")}},
                   {2, Object{2u, 200, QStringLiteral("flag two")}},
                   {3, Object{0u, 300, QStringLiteral("idle")}},
                   {4, Object{std::nullopt, 400, QStringLiteral("flag unreadable")}},
                   {5, Object{1u, 0, QStringLiteral("pid zero")}},
                   {6, Object{1u, std::nullopt, QStringLiteral("pid unreadable")}},
                   {7, Object{1u, 700, std::nullopt}},
                   // The app's own recorder.
                   {8, Object{1u, own, QStringLiteral("linux:corvane-app")}},
               });
    monitor.start();
    EXPECT_EQ(monitor.users(), (QList<MicrophoneUser>{user(100, "a"), user(700, "")}));
    EXPECT_EQ(lines.last(), QStringLiteral("🎙️ [MeetingDetection] Mic users: a (100),  (700)"));
}

TEST_F(MonitorTest, PublishesOnlyChangesAndOrderCounts) {
    setObjects({1, 2},
               {{1, Object{1u, 100, QStringLiteral("a")}}, {2, Object{1u, 200, QStringLiteral("b")}}});
    monitor.start();
    // Both the reload and the list notification read the same users again, so the count stays at
    // the one publication from start().
    monitor.reload();
    source.fireList();
    ASSERT_EQ(published.size(), 1);

    // The same two users in another order count as a change, because the lists are compared
    // element by element.
    source.order = {2, 1};
    source.fireList();
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.last(), (QList<MicrophoneUser>{user(200, "b"), user(100, "a")}));

    source.objects[1].running = 0u;
    source.fireRunning(1);
    EXPECT_EQ(published.last(), (QList<MicrophoneUser>{user(200, "b")}));

    // The last user stops: a successful read may publish the empty list.
    source.objects[2].running = 0u;
    // No running notification is fired for object 2: the reload has to read the flags again by
    // itself.
    monitor.reload();
    ASSERT_EQ(published.size(), 4);
    EXPECT_TRUE(published.last().isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("🎙️ [MeetingDetection] Mic users: "));
}

TEST_F(MonitorTest, ProcessListenersFollowTheListAndFailedRegistrationsAreRetried) {
    setObjects({1, 2},
               {{1, Object{1u, 100, QStringLiteral("a")}}, {2, Object{1u, 200, QStringLiteral("b")}}});
    // Object 2 can't be watched, so only object 1 gets a listener, yet both are users because
    // reading doesn't depend on watching.
    source.runningRegistrationFails = {2};
    monitor.start();
    EXPECT_EQ(source.runningListeners.keys(), QList<quint32>{1});
    // Not watched, but still read.
    EXPECT_EQ(monitor.users().size(), 2);

    source.runningRegistrationFails.clear();
    // Each read is also a chance to register the listeners that are still absent, so no restart is
    // needed.
    monitor.reload();
    EXPECT_EQ(source.runningListeners.size(), 2);

    // Object 1's values still say running, but leaving the list is enough to remove its listener
    // and its user.
    source.order = {2};
    source.fireList();
    EXPECT_EQ(source.runningListeners.keys(), QList<quint32>{2});
    EXPECT_EQ(published.last(), (QList<MicrophoneUser>{user(200, "b")}));
}

TEST_F(MonitorTest, FailedListReadKeepsTheUsersAndPublishesNothing) {
    setObjects({1}, {{1, Object{1u, 100, QStringLiteral("a")}}});
    monitor.start();
    ASSERT_EQ(published.size(), 1);

    // With the list unreadable, neither a notification nor a reload may touch the users or the
    // listeners of the last good read.
    source.listReadFails = true;
    source.fireList();
    monitor.reload();
    EXPECT_EQ(monitor.users(), QList<MicrophoneUser>{user(100, "a")});
    EXPECT_EQ(published.size(), 1);
    EXPECT_EQ(source.runningListeners.keys(), QList<quint32>{1});

    source.listReadFails = false;
    // An empty list that was read successfully does count: the users are cleared, an empty list is
    // published and the listener goes.
    source.order = {};
    monitor.reload();
    ASSERT_EQ(published.size(), 2);
    EXPECT_TRUE(published.last().isEmpty());
    EXPECT_TRUE(source.runningListeners.isEmpty());
}

TEST_F(MonitorTest, StopForgetsSilentlyAndAStartPublishesAgain) {
    setObjects({1}, {{1, Object{1u, 100, QStringLiteral("a")}}});
    monitor.start();
    // Stopping empties the users without calling onChange, so the count stays at 1 although
    // users() changed.
    monitor.stop();
    EXPECT_FALSE(monitor.isStarted());
    EXPECT_TRUE(monitor.users().isEmpty());
    EXPECT_EQ(published.size(), 1);
    EXPECT_FALSE(source.listListener.has_value());
    EXPECT_TRUE(source.runningListeners.isEmpty());

    monitor.reload();
    EXPECT_EQ(source.listReads, 1);

    // The stop forgot the earlier users, so the same single user is a change again and is
    // published a second time.
    monitor.start();
    EXPECT_EQ(published.size(), 2);
    EXPECT_EQ(published.last(), QList<MicrophoneUser>{user(100, "a")});
}

TEST(MonitorLifetime, AListenerFiringAfterTheMonitorIsGoneDoesNothing) {
    MemoryMicrophoneUseSource source;
    source.order = {1};
    source.objects = {{1, MemoryMicrophoneUseSource::Object{1u, 100, QStringLiteral("a")}}};
    {
        // The inner scope destroys the monitor while the source lives on, so the notifications
        // below arrive after its end.
        MicrophoneActivityMonitor monitor(source);
        monitor.start();
    }
    const int reads = source.listReads;
    // An unchanged read counter shows that neither notification led to another list read.
    source.fireList();
    source.fireRunning(1);
    EXPECT_EQ(source.listReads, reads);
}
