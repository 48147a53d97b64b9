#include "note/EngineMediaPlayback.h"
#include "note/NoteAudioPlayer.h"

#include "library/Note.h"

#include "RunSync.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Real playback through the media module's engine into the private PulseAudio
// daemon that the test wrapper starts for suites named *Pulse*.
TEST(NoteAudioPlaybackPulse, AShortRecordingPlaysToItsEndWithTimeReports) {
    // Checked first because this variable carries the reason why there is no sink, which the skip
    // message then shows.
    if (qEnvironmentVariableIsSet("CORVANE_PULSE_UNAVAILABLE")) {
        GTEST_SKIP() << "no audio sink: " << qgetenv("CORVANE_PULSE_UNAVAILABLE").toStdString();
    }
    if (!qEnvironmentVariableIsSet("CORVANE_TEST_PULSE")) {
        GTEST_SKIP() << "no audio sink: not run under tests/platform/audio/with-pulseaudio.sh";
    }
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        GTEST_SKIP() << "ffmpeg is not installed, so no test recording can be made";
    }
    // The folder and the tone in it are deleted when the test ends, also after a failed assertion.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.m4a"));
    QProcess encoder;
    encoder.start(ffmpeg, {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1.5"),
                           QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                           QStringLiteral("64k"), path});
    ASSERT_TRUE(encoder.waitForFinished(30000));
    ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAllStandardError().toStdString();

    // Declared before the player and so destroyed after it, which keeps the pointer given to load
    // valid throughout.
    Note note;
    note.setId(QUuid::createUuid());
    note.setLocalAudioPath(path);
    note.setAudioLength(99); // a wrong stored length, replaced by the media's own
    NoteAudioPlayer player;
    player.load(&note);
    ASSERT_TRUE(player.isAvailable());
    QList<double> reports;
    QObject::connect(&player, &NoteAudioPlayer::currentTimeChanged, &player,
                     [&] { reports.append(player.currentTime()); });
    // Set before the start; at this speed the 1.5 seconds of tone take about 1.2 seconds.
    player.setPlaybackRate(1.25);
    player.togglePlayback();
    ASSERT_TRUE(player.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0.1; }, std::chrono::seconds(20)))
        << "no time reports while playing";

    // An exact seek while playing: the following reports go on from there.
    player.seek(0.9);
    // Drops whatever was reported up to and including the seek, so the first entry is a later
    // report.
    reports.clear();
    // Also ends when playback stops: only 0.6 seconds of tone remain, and a slow machine may get
    // through them first. The position is then back at 0, so the check below applies only while
    // still playing.
    ASSERT_TRUE(waitUntil([&] { return !reports.isEmpty() || !player.isPlaying(); }));
    if (player.isPlaying()) {
        EXPECT_GE(reports.first(), 0.9);
    }
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }, std::chrono::seconds(20)))
        << "the end of the recording was never reported";
    EXPECT_EQ(player.currentTime(), 0) << "the end shows the start";
    EXPECT_NEAR(player.duration(), 1.5, 0.1) << "the media's length replaced the stored one";
    player.unload();
}

// An empty file (as a broken download leaves it) is reported as unplayable by
// the real media backend, not played silently at 0:00.
TEST(NoteAudioPlaybackPulse, AnEmptyRecordingIsReportedAsUnplayable) {
    if (qEnvironmentVariableIsSet("CORVANE_PULSE_UNAVAILABLE")) {
        GTEST_SKIP() << "no audio sink: " << qgetenv("CORVANE_PULSE_UNAVAILABLE").toStdString();
    }
    if (!qEnvironmentVariableIsSet("CORVANE_TEST_PULSE")) {
        GTEST_SKIP() << "no audio sink: not run under tests/platform/audio/with-pulseaudio.sh";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.m4a"));
    {
        // Opening for writing creates the file, and leaving the block closes it with zero bytes
        // before the player sees it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Note note;
    note.setId(QUuid::createUuid());
    note.setLocalAudioPath(path);
    note.setAudioLength(11);
    NoteAudioPlayer player;
    player.load(&note);
    // The file exists, so the recording counts as available; that it can't be played shows only
    // once the backend tries.
    ASSERT_TRUE(player.isAvailable());
    player.togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return !player.errorMessage().isEmpty(); }, std::chrono::seconds(20)))
        << "the empty recording was never reported";
    EXPECT_FALSE(player.isPlaying());
    player.unload();
}
