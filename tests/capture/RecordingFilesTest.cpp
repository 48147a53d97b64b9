#include "AudioFileProbe.h"
#include "EngineFixture.h"
#include "PulseTestEnvironment.h"
#include "RecorderFixture.h"
#include "RunSync.h"

#include "capture/MeetingAudioSink.h"
#include "capture/RecordingSession.h"
#include "capture/VoiceNoteRecorder.h"
#include "platform/audio/AacFileWriter.h"
#include "platform/audio/Mp4AudioRewriter.h"
#include "platform/audio/RecordingFiles.h"
#include "platform/core/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace recorder_test;
using namespace std::chrono_literals;
using Phase = MicrophoneRecorder::Phase;

namespace {

// Holds a file's completion on its worker thread until released.
struct CompletionLatch {
    void hold() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool isHolding() {
        std::lock_guard lock(mutex);
        return entered && !released;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// A recording session whose voice notes are real sink engines over the
// engine doubles, with the file's completion held by a latch.
struct HeldCompletion : RecorderFixture {
    HeldCompletion() {
        engines.file->beforeFinish = [latch = latch] { latch->hold(); };
        RecordingSession::Collaborators c;
        c.recorder = collaborators();
        c.recorder.makeRecorder = [this](const QString &path) -> std::unique_ptr<RecordingEngine> {
            QFile(path).open(QIODevice::WriteOnly);
            auto engine = std::make_unique<VoiceNoteRecorder>(path, engines.dependencies());
            engine->configure();
            return engine;
        };
        c.consentNeeded = [] {
            return false;
        };
        c.defaults = &defaults;
        c.analytics = &analytics;
        session = std::make_unique<RecordingSession>(c);
    }
    ~HeldCompletion() { latch->release(); }

    EngineFixture engines;
    std::shared_ptr<CompletionLatch> latch = std::make_shared<CompletionLatch>();
    std::shared_ptr<FakeImport> home = std::make_shared<FakeImport>(clock, folder.path() + "/Audio");
    std::unique_ptr<RecordingSession> session;
};

} // namespace

// Completing a long recording's file takes a while: the stop returns at once,
// the review player and a save wait for the file, and a discard meanwhile
// removes the file only once it is complete (or it would come back).
TEST(RecordingFileCompletion, StopReturnsAtOnceWhileReviewAndSaveWaitForTheFile) {
    for (const bool discardMeanwhile : {false, true}) {
        SCOPED_TRACE(discardMeanwhile ? "discard" : "save");
        HeldCompletion h;
        runSync(h.session->start(h.home, false, RecordingMode::VoiceNote));
        MicrophoneRecorder *recorder = h.session->recorder();
        ASSERT_EQ(recorder->phase(), Phase::Recording);
        const QString file = recorder->filePath();
        h.engines.hostNow += 0.1;
        h.engines.microphoneChunk();

        EXPECT_EQ(h.session->finish(), RecordingSession::FinishResult::Saved);
        EXPECT_EQ(recorder->phase(), Phase::Review);
        ASSERT_TRUE(waitUntil([&] { return h.latch->isHolding(); }));
        EXPECT_TRUE(recorder->isFinishingFile());
        EXPECT_FALSE(recorder->hasPlayer()) << "no player on a file still being written";

        if (discardMeanwhile) {
            h.session->discard();
            EXPECT_EQ(recorder->phase(), Phase::Ready);
            EXPECT_TRUE(QFile::exists(file)) << "still being written";
            h.latch->release();
            EXPECT_TRUE(waitUntil([&] { return !QFile::exists(file); }));
            EXPECT_FALSE(recorder->hasPlayer());
            continue;
        }

        auto saving = h.session->save();
        EXPECT_TRUE(h.session->isSaving());
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.home->calls.empty()) << "the import waits for the complete file";
        h.latch->release();
        ASSERT_TRUE(waitUntil([&] { return !recorder->isFinishingFile(); }));
        EXPECT_TRUE(h.engines.fileFinished());
        EXPECT_TRUE(runSync(std::move(saving)));
        ASSERT_EQ(h.home->calls.size(), 1u);
        EXPECT_EQ(h.home->calls[0].path, file);
    }
}

// A full disk fails the recording with the disk's own reason, not with the
// follow-on failure of closing a file that can no longer be written; what
// reached the disk is completed up to its last whole packet, so it can be
// saved (here the plain file fits beside it again).
TEST(RecordingFileCompletion, AFullDiskKeepsItsReasonInTheFailure) {
    QTemporaryDir folder;
    const std::string path = (folder.path() + QStringLiteral("/full.m4a")).toStdString();
    auto writer = std::make_unique<AacFileWriter>(path);
    double now = 100.0;
    MeetingAudioSink sink(
        std::move(writer),
        {"silent", "write failed: %@", "interrupted: %@", "clock", "late", "processing: %@"},
        [&] { return now; }, 1.0f);
    sink.setSingleSource(CaptureSourceKind::microphone);
    ASSERT_TRUE(sink.beginSegment());
    std::vector<float> samples(4800, 0.25f);
    const auto append = [&] {
        now += 0.1;
        CaptureChunk chunk;
        chunk.kind = CaptureSourceKind::microphone;
        chunk.hostTime = now - 0.1;
        chunk.format = {48000, 1};
        chunk.samples = samples.data();
        chunk.frames = 4800;
        sink.append(chunk);
    };
    for (int i = 0; i < 25; ++i) {
        append(); // 2.5 s that reach the disk
    }
    // Every later write of the writer lands on /dev/full, as on a full disk.
    int writerFd = -1;
    for (int fd = 0; fd < 4096 && writerFd < 0; ++fd) {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, size_t(length)) == path) {
            writerFd = fd;
        }
    }
    ASSERT_GE(writerFd, 0);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ASSERT_GE(::dup2(full, writerFd), 0);
    ::close(full);

    for (int i = 0; i < 40 && sink.isAccepting(); ++i) {
        append();
    }
    sink.finish();
    const auto failure = sink.snapshot().failure;
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("No space left on device"), std::string::npos) << *failure;
    const auto decoded = decodeAudioFile(path);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->indexInFront) << "completed";
    EXPECT_GE(decoded->decodedSeconds(), 1.5);
    EXPECT_FALSE(Mp4AudioRewriter::isFragmented(path));
}

// --- Against the private PulseAudio daemon ---

namespace {

// A recording session over the real engines whose start-up offers the
// leftovers of `root`, saving into a fake home.
struct NextStart : RecorderFixture {
    explicit NextStart(const QString &root) {
        Paths::setRootForTesting(root);
        session = makeSession();
    }
    ~NextStart() { Paths::setRootForTesting(QString()); }

    std::shared_ptr<FakeImport> home = std::make_shared<FakeImport>(clock, folder.path() + "/Audio");
    std::unique_ptr<RecordingSession> session;
};

} // namespace

// A leftover cut off before its first whole packet (a kill right after the
// start leaves only the file's header) is not offered and cannot be saved as
// an empty note: it is removed with a notice, and the next leftover, which
// holds audio, is offered.
TEST(RecordingRecovery, ALeftoverWithoutAudioIsRemovedWithANoticeInsteadOfOffered) {
    QTemporaryDir root;
    NextStart next(root.path());
    const QString empty = RecordingFiles::newRecordingPath(QStringLiteral("Voice note"));
    { AacFileWriter header(empty.toStdString(), MeetingAudioSink::sampleRate); }
    QFile emptyFile(empty);
    ASSERT_TRUE(emptyFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(emptyFile.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                      QFileDevice::FileModificationTime)); // the older one
    emptyFile.close();
    const QString spoken = RecordingFiles::newRecordingPath(QStringLiteral("Voice note"));
    {
        AacFileWriter writer(spoken.toStdString(), MeetingAudioSink::sampleRate);
        const std::vector<float> samples(size_t(MeetingAudioSink::sampleRate) * 5 / 2, 0.25f);
        writer.write(samples.data(), int(samples.size()));
    }

    next.session->offerLeftoverRecordings(next.home);

    EXPECT_FALSE(QFile::exists(empty));
    ASSERT_EQ(next.alerts.size(), 1u);
    EXPECT_EQ(next.alerts[0].first, QStringLiteral("Empty recording removed"));
    MicrophoneRecorder *recorder = next.session->recorder();
    EXPECT_EQ(recorder->phase(), Phase::Review);
    EXPECT_EQ(recorder->filePath(), spoken);
    EXPECT_TRUE(next.panel->visible);
    ASSERT_TRUE(waitUntil([&] { return !recorder->isFinishingFile(); }, 30s));
    next.session->discard();
    EXPECT_TRUE(RecordingFiles::leftovers().isEmpty());
}

// A child process records a voice note from the daemon's microphone (880 Hz)
// and is ended mid-recording. SIGTERM lets it complete the file; SIGKILL
// leaves the fragments written so far. Either way the next start offers the
// recording back for review, completes a cut-off file and saves it on request.
TEST(RecordingRecoveryIntegrationTest, AKilledOrTerminatedRecordingIsOfferedBackAtTheNextStart) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    for (const int signalNumber : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGKILL");
        QTemporaryDir root;
        std::optional<DecodedAudio> cutOff;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CORVANE_RECORDING_CHILD), {root.path()});
        ASSERT_TRUE(child.waitForStarted(10000));
        QString path;
        ASSERT_TRUE(waitUntil(
            [&] {
                child.waitForReadyRead(50);
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("recording "))) {
                    path = line.mid(10);
                }
                return !path.isEmpty() || child.state() == QProcess::NotRunning;
            },
            60s));
        ASSERT_FALSE(path.isEmpty()) << "the child did not record";
        EXPECT_TRUE(path.startsWith(root.path() + QStringLiteral("/data/Corvane/Recordings/")));
        // At least two fragments (a second each) on disk.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() > 20000; }, 30s));

        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), signalNumber), 0);
        ASSERT_TRUE(child.waitForFinished(60000));
        if (signalNumber == SIGTERM) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0);
            EXPECT_FALSE(Mp4AudioRewriter::isFragmented(path.toStdString())) << "completed on the way out";
            const auto decoded = decodeAudioFile(path.toStdString());
            ASSERT_TRUE(decoded);
            EXPECT_TRUE(decoded->indexInFront);
            EXPECT_GE(decoded->decodedSeconds(), 4.0);
        } else {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            EXPECT_TRUE(Mp4AudioRewriter::isFragmented(path.toStdString())) << "cut off as it was";
            cutOff = decodeAudioFile(path.toStdString());
            ASSERT_TRUE(cutOff);
        }
        struct stat folderInfo {};
        ASSERT_EQ(::stat(QFileInfo(path).absolutePath().toLocal8Bit().constData(), &folderInfo), 0);
        EXPECT_EQ(folderInfo.st_mode & 0777, 0700u) << "private folder";

        NextStart next(root.path());
        next.session->offerLeftoverRecordings(next.home);
        MicrophoneRecorder *recorder = next.session->recorder();
        EXPECT_EQ(recorder->phase(), Phase::Review);
        EXPECT_EQ(recorder->filePath(), path);
        EXPECT_TRUE(next.panel->visible) << "offered in the floating recorder";
        ASSERT_TRUE(waitUntil([&] { return !recorder->isFinishingFile(); }, 30s));
        EXPECT_TRUE(recorder->hasPlayer());

        const auto decoded = decodeAudioFile(path.toStdString());
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->indexInFront) << "a cut-off file is completed before review";
        ASSERT_GE(decoded->decodedSeconds(), 2.5);
        if (cutOff) {
            // Completing it is lossless: the same audio, less the encoder's priming.
            ASSERT_EQ(cutOff->samples.size(), decoded->samples.size() + AacFileWriter::primingSamples);
            EXPECT_TRUE(std::equal(decoded->samples.begin(), decoded->samples.end(),
                                   cutOff->samples.begin() + AacFileWriter::primingSamples));
        }
        // The microphone's tone is in it (the best second of it: how clean the
        // capture's first moments are is not at stake here).
        double best = 0;
        for (size_t at = 0; at + 48000 <= decoded->samples.size(); at += 12000) {
            best = std::max(best, toneStrength(decoded->samples, 48000, 880, at, at + 48000));
        }
        EXPECT_GT(best, 0.4);

        EXPECT_TRUE(runSync(next.session->save()));
        ASSERT_EQ(next.home->calls.size(), 1u);
        EXPECT_EQ(next.home->calls[0].path, path);
        EXPECT_FALSE(QFile::exists(path)) << "saved, then removed from the folder";
        EXPECT_EQ(recorder->phase(), Phase::Ready) << "nothing else to offer";
    }
}
