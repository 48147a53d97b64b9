/*
 * Runs the microphone monitor against a private PulseAudio server, with recorder processes acting
 * as the applications that use the microphone. The fixture starts the monitor and waits for the
 * source's first readable stream list. The tests then start and stop recorders, or the server
 * itself, and compare the monitor's users with the lists collected through onChange. Changes
 * arrive asynchronously, so the tests wait for a condition with a time limit before they compare.
 */
#include "Printers.h"
#include "PulseTestEnvironment.h"
#include "RunSync.h"

#include "meetings/LinuxAppAliases.h"
#include "meetings/MicrophoneActivityMonitor.h"
#include "platform/audio/PulseMicrophoneUseSource.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The monitor over the sound server's record streams, as meeting detection runs it.
class MonitorPulseIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PRIVATE_PULSEAUDIO();
        source = std::make_unique<PulseMicrophoneUseSource>(&LinuxAppAliases::bundleIdentifier);
        monitor = std::make_unique<MicrophoneActivityMonitor>(*source);
        // Set before start(), so the first list the monitor publishes is recorded too.
        monitor->onChange = [this](const QList<MicrophoneUser> &users) {
            published.append(users);
        };
        monitor->start();
        ASSERT_TRUE(monitor->isStarted());
        // A started monitor doesn't mean that the server has answered yet. Until it has,
        // processObjects() is nullopt, which is not the same as an empty list.
        ASSERT_TRUE(waitUntil([&] { return source->processObjects().has_value(); }, 5s));
    }

    static MicrophoneUser recorderUser(const QProcess &process) {
        return {static_cast<qint32>(process.processId()), QStringLiteral("linux:pacat")};
    }

    // The monitor is built on *source and members are destroyed in reverse order, so source has to
    // stay declared above it.
    std::unique_ptr<PulseMicrophoneUseSource> source;
    std::unique_ptr<MicrophoneActivityMonitor> monitor;
    QList<QList<MicrophoneUser>> published;
};

} // namespace

TEST_F(MonitorPulseIntegration, ARecorderOnTheMicrophoneComesAndGoesAndSystemAudioNeverCounts) {
    QProcess systemAudio;
    ASSERT_TRUE(startRecorder(systemAudio, QStringLiteral("speakers.monitor")));
    // An unreadable list counts as size 0 here, so the wait goes on instead of dereferencing
    // nullopt.
    ASSERT_TRUE(
        waitUntil([&] { return source->processObjects().value_or(QList<quint32>()).size() == 1; }, 5s));

    QProcess microphone;
    ASSERT_TRUE(startRecorder(microphone, QStringLiteral("mic")));
    // Delivered by the server's events, well within one evaluation tick of
    // the helper being up (nothing here calls reload).
    EXPECT_TRUE(waitUntil([&] { return !monitor->users().isEmpty(); }, 1500ms));
    const MicrophoneUser recorder = recorderUser(microphone);
    EXPECT_EQ(monitor->users(), QList<MicrophoneUser>{recorder});
    EXPECT_EQ(source->processObjects().value_or(QList<quint32>()).size(), 2);

    microphone.terminate();
    ASSERT_TRUE(microphone.waitForFinished(5000));
    EXPECT_TRUE(waitUntil([&] { return monitor->users().isEmpty(); }, 1500ms));
    // The system-audio recorder was listed all along and never published.
    EXPECT_EQ(published, (QList<QList<MicrophoneUser>>{{recorder}, {}}));
    systemAudio.terminate();
    systemAudio.waitForFinished(5000);
}

TEST_F(MonitorPulseIntegration, ARestartingServerPublishesNoEmptyList) {
    QProcess first;
    ASSERT_TRUE(startRecorder(first, QStringLiteral("mic")));
    ASSERT_TRUE(waitUntil([&] { return !monitor->users().isEmpty(); }, 5s));
    const QList<MicrophoneUser> before = monitor->users();
    const qsizetype publishedBefore = published.size();

    ASSERT_TRUE(stopPrivatePulseAudio());
    ASSERT_TRUE(waitUntil([&] { return !source->processObjects().has_value(); }, 5s));
    // Reloads while the server is down must take nullopt as a failed read, not as nobody
    // recording. The condition never holds, so each wait lasts its full 50 ms.
    for (int tick = 0; tick < 3; ++tick) {
        monitor->reload();
        waitUntil([] { return false; }, 50ms);
    }
    EXPECT_EQ(published.size(), publishedBefore);
    EXPECT_EQ(monitor->users(), before);

    QProcess daemon;
    ASSERT_TRUE(startPrivatePulseAudio(daemon));
    ASSERT_TRUE(waitUntil([&] { return source->processObjects().has_value(); }, 10s));
    QProcess second;
    ASSERT_TRUE(startRecorder(second, QStringLiteral("mic")));
    // The new recorder has its own process id, so this holds only once the entry kept from before
    // the restart has been replaced.
    EXPECT_TRUE(
        waitUntil([&] { return monitor->users() == QList<MicrophoneUser>{recorderUser(second)}; }, 5s));

    second.terminate();
    second.waitForFinished(5000);
    daemon.terminate();
    daemon.waitForFinished(5000);
}
