/*
 * Drives one RecordingSession through start, finish and save, with a fake import as the
 * destination, then decodes the copy that import kept. Each stage is asserted before the next, so
 * a failed capture stops the test before the file checks. The temporary path has to be read while
 * the recording exists, because a successful save removes that file.
 */
#include "AudioFileProbe.h"
#include "PulseTestEnvironment.h"
#include "RecorderFixture.h"
#include "RunSync.h"

#include "account/AccountStorage.h"
#include "capture/RecordingSession.h"
#include "platform/defaults/MemoryDefaults.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace recorder_test;
using namespace std::chrono_literals;

// A voice note from start to note with the real engine against the private
// daemon of with-pulseaudio.sh ("mic" plays 880 Hz): the import receives the
// finished file and keeps its copy in the account's Audio folder.
TEST(RecordingSessionIntegration, AVoiceNoteOfTwoSecondsReachesTheAccountsAudioFolder) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    ManualClock importClock;
    // Only the fake import is given this folder; the session receives just the import.
    const QString audioFolder =
        AccountStorage::accountDirectory(42, AccountStorage::applicationSupportDirectory()) +
        QLatin1Char('/') + AccountStorage::audioFolderName;
    auto home = std::make_shared<FakeImport>(importClock, audioFolder);
    auto analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics(QStringLiteral("phc_test"), QUrl(QStringLiteral("https://ingest.example")),
                               analyticsClient);
    MemoryDefaults defaults;

    // The recorder collaborators keep their defaults, which is what brings in the real engine.
    // Defaults and analytics go in as raw pointers, so both are declared before the session and
    // outlive it.
    RecordingSession::Collaborators collaborators;
    collaborators.consentNeeded = [] {
        return false;
    };
    collaborators.defaults = &defaults;
    collaborators.analytics = &analytics;
    RecordingSession session(collaborators);
    MicrophoneRecorder &recorder = *session.recorder();

    runSync(session.start(home, false, RecordingMode::VoiceNote));
    ASSERT_TRUE(session.isCapturing()) << session.errorText().toStdString();
    const QString temporary = recorder.filePath();
    // Also ends when capturing stops, so an early failure reaches the next assertion and prints
    // the recorder's error instead of using up the 15 s.
    ASSERT_TRUE(waitUntil([&] { return recorder.duration() >= 2.0 || !session.isCapturing(); }, 15s));
    ASSERT_TRUE(session.isCapturing()) << recorder.errorText().toStdString();
    // Sampled while recording (a tick writes a level above 0 even for silence).
    EXPECT_GT(recorder.levels().last(), 0.0f);

    ASSERT_EQ(session.finish(), RecordingSession::FinishResult::Saved);
    // Stopping comes slightly after the 2.0 s mark; anything from 1.5 to 2.5 s passes.
    EXPECT_NEAR(recorder.duration(), 2.0, 0.5) << "the review shows the file's own length";
    ASSERT_TRUE(runSync(session.save())) << session.errorText().toStdString();

    // Exactly one import: none would make the index below invalid, two would mean a duplicate
    // note.
    ASSERT_EQ(home->imported.size(), 1u);
    const QString copy = home->imported[0];
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir(audioFolder).absolutePath());
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("Voice Note ")));
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_EQ(recorder.phase(), MicrophoneRecorder::Phase::Ready);

    const auto decoded = decodeAudioFile(copy.toStdString());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codec, "aac");
    EXPECT_EQ(decoded->channels, 1);
    EXPECT_TRUE(decoded->indexInFront);
    EXPECT_NEAR(decoded->decodedSeconds(), 2.0, 0.5);
    // A low bar that asks only for the tone's presence across the recording.
    EXPECT_GT(toneStrength(decoded->samples, decoded->sampleRate, 880), 0.02);
}
