#include "LocalHttpServer.h"
#include "PulseTestEnvironment.h"
#include "RunSync.h"

#include "capture/FilePlayer.h"
#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/PlaybackEngine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>

// The playback engine against the private PulseAudio daemon of
// with-pulseaudio.sh: what it plays reaches the server as a stream named
// "Recording", which pactl shows corked or running.
namespace {

// A mono AAC recording of `seconds`, as the app writes them.
QString writeRecording(const QTemporaryDir &dir, const QString &name, double seconds) {
    const QString path = dir.filePath(name);
    AacFileWriter writer(QFile::encodeName(path).toStdString(), 48000);
    std::vector<float> samples(size_t(seconds * 48000));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.3f * float(std::sin(2 * M_PI * 440.0 * double(i) / 48000.0));
    }
    writer.write(samples.data(), int(samples.size()));
    writer.finish();
    return path;
}

// A 16-bit mono WAV file of `seconds` at 8 kHz.
QByteArray wavRecording(double seconds) {
    const int rate = 8000;
    const auto frames = quint32(seconds * rate);
    QByteArray wav;
    const auto add = [&wav](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav.append(char((value >> (8 * i)) & 0xff));
        }
    };
    wav.append("RIFF");
    add(36 + frames * 2, 4);
    wav.append("WAVEfmt ");
    add(16, 4);
    add(1, 2); // PCM
    add(1, 2); // mono
    add(rate, 4);
    add(rate * 2, 4);
    add(2, 2);
    add(16, 2);
    wav.append("data");
    add(frames * 2, 4);
    for (quint32 i = 0; i < frames; ++i) {
        add(quint32(qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate))) & 0xffff, 2);
    }
    return wav;
}

// What the engine's thread reported.
struct Reports {
    std::mutex mutex;
    int ends = 0;
    std::string failure;

    PlaybackEngine::Callbacks callbacks() {
        PlaybackEngine::Callbacks callbacks;
        callbacks.reachedEnd = [this] {
            const std::lock_guard lock(mutex);
            ++ends;
        };
        callbacks.failed = [this](const std::string &reason) {
            const std::lock_guard lock(mutex);
            failure = reason.empty() ? "(no reason)" : reason;
        };
        return callbacks;
    }
    int endCount() {
        const std::lock_guard lock(mutex);
        return ends;
    }
    std::string failed() {
        const std::lock_guard lock(mutex);
        return failure;
    }
};

// The server's view of the engine's stream: "" when there is none, else
// "corked" or "running".
QString streamState() {
    QProcess process;
    process.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!process.waitForFinished(5000)) {
        return QStringLiteral("pactl failed");
    }
    const QStringList inputs =
        QString::fromUtf8(process.readAllStandardOutput()).split(QStringLiteral("Sink Input #"));
    for (const QString &input : inputs) {
        if (input.contains(QStringLiteral("media.name = \"Recording\""))) {
            return input.contains(QStringLiteral("Corked: yes")) ? QStringLiteral("corked")
                                                                 : QStringLiteral("running");
        }
    }
    return QString();
}

} // namespace

TEST(PlaybackEnginePulse, PlaysPausesSeeksExactlyEndsAndStartsOverAfterTheEnd) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QTemporaryDir dir;
    const QString path = writeRecording(dir, QStringLiteral("tone.m4a"), 2.0);
    Reports reports;
    PlaybackEngine engine(QFile::encodeName(path).toStdString(), reports.callbacks());

    // Opening needs no sound server: the length is known before any play.
    ASSERT_TRUE(waitUntil([&] { return std::isfinite(engine.duration()); }, std::chrono::seconds(20)));
    EXPECT_NEAR(engine.duration(), 2.0, 0.05);
    EXPECT_EQ(streamState(), QString()) << "the stream is only opened at the first play";

    engine.play(1.0);
    ASSERT_TRUE(waitUntil([&] { return engine.position() > 0.2; }, std::chrono::seconds(20)));
    EXPECT_EQ(streamState(), QStringLiteral("running"));

    // Paused, the server holds the stream and the position stands still.
    engine.pause();
    ASSERT_TRUE(
        waitUntil([] { return streamState() == QStringLiteral("corked"); }, std::chrono::seconds(10)));
    const double paused = engine.position();
    EXPECT_LT(paused, 1.5);
    EXPECT_FALSE(engine.isPlaying());
    // A round trip to the server later, still where it was.
    ASSERT_TRUE(waitUntil([] { return streamState() == QStringLiteral("corked"); }));
    EXPECT_NEAR(engine.position(), paused, 0.01);

    // A seek while paused lands exactly where asked and stays paused.
    engine.seek(1.5);
    EXPECT_EQ(engine.position(), 1.5);
    ASSERT_TRUE(
        waitUntil([&] { return engine.position() == 1.5 && streamState() == QStringLiteral("corked"); }));

    engine.play(1.0);
    ASSERT_TRUE(waitUntil([&] { return reports.endCount() > 0; }, std::chrono::seconds(20)))
        << "the end was never reported";
    EXPECT_EQ(reports.endCount(), 1);
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_NEAR(engine.position(), 2.0, 0.05);
    EXPECT_EQ(reports.failed(), "");

    // Playing again after the end starts from the beginning.
    engine.play(1.0);
    ASSERT_TRUE(waitUntil([&] { return engine.position() > 0.1; }, std::chrono::seconds(20)));
    EXPECT_LT(engine.position(), 1.5);
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(reports.endCount(), 1);
}

// A new speed, or a seek, while playing goes on from the position reached,
// never from the start.
TEST(PlaybackEnginePulse, SpeedAndSeekWhilePlayingGoOnFromWhereTheyAreAsked) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QTemporaryDir dir;
    const QString path = writeRecording(dir, QStringLiteral("tone.m4a"), 3.0);
    Reports reports;
    PlaybackEngine engine(QFile::encodeName(path).toStdString(), reports.callbacks());
    engine.play(1.0);
    ASSERT_TRUE(waitUntil([&] { return engine.position() > 0.5; }, std::chrono::seconds(20)));

    const double before = engine.position();
    engine.setRate(2.0);
    ASSERT_TRUE(waitUntil([&] { return engine.position() > before + 0.2; }, std::chrono::seconds(20)));
    EXPECT_GE(engine.position(), before - 0.01);

    engine.seek(0.25);
    EXPECT_EQ(engine.position(), 0.25);
    ASSERT_TRUE(waitUntil([&] { return engine.position() > 0.25 || reports.endCount() > 0; },
                          std::chrono::seconds(20)));
    EXPECT_LT(engine.position(), 2.0) << "the seek was not taken";
    ASSERT_TRUE(waitUntil([&] { return reports.endCount() > 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(reports.failed(), "");
}

// A source that can't be played fails on the engine's thread; play() then
// does nothing.
TEST(PlaybackEnginePulse, WhatCantBePlayedFailsAndNeverPlays) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.m4a"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString text = dir.filePath(QStringLiteral("notes.m4a"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("These are not the recordings you are looking for.\n").repeated(200));
    }
    const QString recording = writeRecording(dir, QStringLiteral("tone.m4a"), 1.0);
    QByteArray cut;
    {
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        cut = file.read(200); // the header only
    }
    const QString headerOnly = dir.filePath(QStringLiteral("cut.m4a"));
    {
        QFile file(headerOnly);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cut);
    }

    for (const QString &path : {empty, text, headerOnly, dir.filePath(QStringLiteral("missing.m4a"))}) {
        SCOPED_TRACE(path.toStdString());
        Reports reports;
        PlaybackEngine engine(QFile::encodeName(path).toStdString(), reports.callbacks());
        engine.play(1.0);
        ASSERT_TRUE(waitUntil([&] { return !reports.failed().empty(); }, std::chrono::seconds(20)));
        EXPECT_FALSE(engine.isPlaying());
        engine.play(1.0);
        EXPECT_FALSE(engine.isPlaying());
        EXPECT_EQ(reports.endCount(), 0);
    }
}

// The sound server stopping under a playing stream fails the playback.
TEST(PlaybackEnginePulse, TheSoundServerGoingAwayFailsThePlayback) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QTemporaryDir dir;
    const QString path = writeRecording(dir, QStringLiteral("tone.m4a"), 5.0);
    Reports reports;
    PlaybackEngine engine(QFile::encodeName(path).toStdString(), reports.callbacks());
    engine.play(1.0);
    ASSERT_TRUE(waitUntil([&] { return engine.position() > 0.1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(stopPrivatePulseAudio());
    ASSERT_TRUE(waitUntil([&] { return !reports.failed().empty(); }, std::chrono::seconds(20)))
        << "the lost server went unnoticed";
    EXPECT_FALSE(engine.isPlaying());

    // Without a server, the first play fails as well.
    Reports second;
    PlaybackEngine later(QFile::encodeName(path).toStdString(), second.callbacks());
    later.play(1.0);
    ASSERT_TRUE(waitUntil([&] { return !second.failed().empty(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(later.isPlaying());
}

// A web address is read as it plays; what it names inside (a playlist) can
// only lead to web addresses, never to a local file.
TEST(PlaybackEnginePulse, AWebSourcePlaysAndItsPlaylistCantReachALocalFile) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QTemporaryDir dir;
    const QString path = writeRecording(dir, QStringLiteral("tone.m4a"), 1.0);
    LocalHttpServer server;
    ScriptedResponse audio;
    // Far longer than FFmpeg's read buffer, so that going back needs the server.
    audio.body = wavRecording(6.0);
    audio.headers = {{"Content-Type", "audio/wav"}};
    server.route("GET", QStringLiteral("/audio/tone.wav"), audio);
    ScriptedResponse playlist;
    playlist.body = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile://" + QFile::encodeName(path) +
                    "\n#EXT-X-ENDLIST\n";
    playlist.headers = {{"Content-Type", "application/vnd.apple.mpegurl"}};
    server.route("GET", QStringLiteral("/audio/list.m3u8"), playlist);

    {
        Reports reports;
        PlaybackEngine engine(server.baseUrl().toString().toStdString() + "/audio/tone.wav",
                              reports.callbacks());
        engine.play(PlaybackEngine::maxRate);
        ASSERT_TRUE(waitUntil([&] { return reports.endCount() > 0 || !reports.failed().empty(); },
                              std::chrono::seconds(20)));
        EXPECT_EQ(reports.failed(), "");
        EXPECT_NEAR(engine.duration(), 6.0, 0.05);

        // This server can't seek (it ignores ranges): playing again after the
        // end reads the source anew from its start.
        engine.play(PlaybackEngine::maxRate);
        ASSERT_TRUE(waitUntil([&] { return engine.position() < 5.0 || reports.endCount() > 1; }));
        EXPECT_TRUE(waitUntil([&] { return engine.position() > 0.5 && engine.position() < 5.0; }))
            << "nothing was played again";
        ASSERT_TRUE(waitUntil([&] { return reports.endCount() > 1 || !reports.failed().empty(); },
                              std::chrono::seconds(20)))
            << "playing again hung at " << engine.position();
        EXPECT_EQ(reports.failed(), "");
        EXPECT_GE(server.requests().size(), 2);
    }
    {
        Reports reports;
        PlaybackEngine engine(server.baseUrl().toString().toStdString() + "/audio/list.m3u8",
                              reports.callbacks());
        engine.play(1.0);
        ASSERT_TRUE(waitUntil([&] { return reports.endCount() > 0 || !reports.failed().empty(); },
                              std::chrono::seconds(20)));
        EXPECT_NE(reports.failed(), "") << "the playlist played a local file";
        EXPECT_EQ(reports.endCount(), 0);
    }
}

// The recording review player on the engine: its length at once, play from
// where it stands, pause keeping the place, and back to not playing at the end.
TEST(PlaybackEnginePulse, TheReviewPlayerPlaysARecordingThroughToItsEnd) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    QTemporaryDir dir;
    const QString path = writeRecording(dir, QStringLiteral("review.m4a"), 1.5);
    FilePlayer player(path);
    EXPECT_NEAR(player.duration(), 1.5, 0.05);
    EXPECT_FALSE(player.isPlaying());

    player.setCurrentTime(0.5);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0.6; }, std::chrono::seconds(20)));
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    const double paused = player.currentTime();
    ASSERT_TRUE(waitUntil([] { return streamState() == QStringLiteral("corked"); }));
    EXPECT_NEAR(player.currentTime(), paused, 0.01);

    ASSERT_TRUE(player.play());
    ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }, std::chrono::seconds(20)))
        << "the end never came";
    EXPECT_NEAR(player.currentTime(), 1.5, 0.05);

    player.stop();
    EXPECT_TRUE(waitUntil([] { return streamState().isEmpty(); })) << "stop lets go of the stream";
    EXPECT_THROW(FilePlayer(dir.filePath(QStringLiteral("missing.m4a"))), AudioError);
}
