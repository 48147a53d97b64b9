/*
 * Records from the private sound server with real pacat processes and checks how the source under
 * test lists them as objects. The server's state arrives asynchronously, so steps that depend on
 * it poll with waitUntil before reading values. The first test follows objects from appearance to
 * removal; the second uses the server's own client list to see when the source connects.
 */
#include "PulseTestEnvironment.h"
#include "RunSync.h"

#include "platform/audio/PulseMicrophoneUseSource.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(PulseMicrophoneUseSourceIntegration, OneObjectPerRecordingProcessRunningOnlyOnAMicrophone) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QList<ProcessIdentity> asked;
    // The callback's answer becomes the bundle identifier; the "id:" prefix shows that it was
    // used, as pacat turns into id:pacat.
    PulseMicrophoneUseSource source([&](const ProcessIdentity &process) {
        asked.append(process);
        return QStringLiteral("id:") + process.executable;
    });
    int listChanges = 0;
    ASSERT_TRUE(source.addListListener(MicrophoneUseSource::makeListener([&] { ++listChanges; })));
    // The list has no value until the server's state is known, which is different from an empty
    // list.
    ASSERT_TRUE(waitUntil([&] { return source.processObjects().has_value(); }, 5s));

    QProcess systemAudio;
    ASSERT_TRUE(startRecorder(systemAudio, QStringLiteral("speakers.monitor")));
    ASSERT_TRUE(
        waitUntil([&] { return source.processObjects().value_or(QList<quint32>()).size() == 1; }, 5s));
    const quint32 object = source.processObjects()->first();
    // A monitor source carries what the speakers play, so recording it counts as a process but not
    // as microphone use.
    EXPECT_EQ(source.runningInput(object), 0u);
    EXPECT_EQ(source.processId(object), qint32(systemAudio.processId()));
    EXPECT_EQ(source.bundleIdentifier(object), QStringLiteral("id:pacat"));
    ASSERT_EQ(asked.size(), 1); // read once while the process stays
    EXPECT_GE(listChanges, 1);

    // Another process records the microphone: a second object that runs; the first keeps its id and flag.
    int runningChanges = 0;
    ASSERT_TRUE(
        source.addRunningInputListener(object, MicrophoneUseSource::makeListener([&] { ++runningChanges; })));
    QProcess microphone;
    ASSERT_TRUE(startRecorder(microphone, QStringLiteral("mic")));
    ASSERT_TRUE(
        waitUntil([&] { return source.processObjects().value_or(QList<quint32>()).size() == 2; }, 5s));
    EXPECT_EQ(source.processObjects()->first(), object);
    EXPECT_EQ(source.runningInput(source.processObjects()->last()), 1u);
    EXPECT_EQ(runningChanges, 0);
    // One lookup for each of the two processes: the second recorder must not cause the first to be
    // looked up again.
    EXPECT_EQ(asked.size(), 2);

    systemAudio.terminate();
    microphone.terminate();
    systemAudio.waitForFinished(5000);
    microphone.waitForFinished(5000);
    // The fallback list holds one element, so a list without a value can't pass for an empty one.
    EXPECT_TRUE(waitUntil([&] { return source.processObjects().value_or(QList<quint32>{0}).isEmpty(); }, 5s));
}

namespace {

// How many clients of the private server carry `name`.
int serverClientsNamed(const QString &name) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("clients")});
    // A failed pactl gives -1, so it can't satisfy the check for 0 clients.
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) {
        return -1;
    }
    return int(QString::fromUtf8(pactl.readAllStandardOutput())
                   .count(QStringLiteral("application.name = \"%1\"").arg(name)));
}

} // namespace

// A source nobody asks holds no connection; the first listener starts the
// watch, which then finds a recorder that was already running.
TEST(PulseMicrophoneUseSourceIntegration, WatchesTheServerFromTheFirstListenerOn) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    const QString client = QStringLiteral("Corvane microphone users");
    QProcess microphone;
    ASSERT_TRUE(startRecorder(microphone, QStringLiteral("mic")));
    PulseMicrophoneUseSource source([](const ProcessIdentity &process) { return process.executable; });
    // Constructing the source alone must not connect, even with a recorder process started.
    EXPECT_EQ(serverClientsNamed(client), 0);

    ASSERT_TRUE(source.addListListener(MicrophoneUseSource::makeListener([] {})));
    ASSERT_TRUE(waitUntil([&] { return serverClientsNamed(client) == 1; }, 10s));
    ASSERT_TRUE(
        waitUntil([&] { return source.processObjects().value_or(QList<quint32>()).size() == 1; }, 10s));
    EXPECT_EQ(source.runningInput(source.processObjects()->first()), 1u);
    microphone.terminate();
    microphone.waitForFinished(5000);
}
