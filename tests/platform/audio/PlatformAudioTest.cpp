/*
 * Tests recording from capture to finished file. Synthetic tones go through AacFileWriter or
 * AudioConverter, and the outcome is judged by decoding it or measuring the tone, not by trusting
 * what the classes report. Crashes are imitated by destroying a writer without finish() and
 * cutting bytes off its file, which RecordingFiles and Mp4AudioRewriter must then repair. The
 * folder tests work on the real recording and dictation paths, and the last group needs a private
 * PulseAudio daemon whose sources it removes while they are in use.
 */
#include "AudioFileProbe.h"
#include "PulseTestEnvironment.h"
#include "RunSync.h"

#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioConverter.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/Mp4AudioRewriter.h"
#include "platform/audio/PulseAudioDevices.h"
#include "platform/audio/PulseCaptureStream.h"
#include "platform/audio/RecordingFiles.h"
#include "platform/core/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes an interleaved sine with the same value in each channel, so mixing the channels down keeps
// the tone. One second at 44100 Hz in stereo is 44100 frames and 88200 floats.
std::vector<float> tone(double frequency, int rate, double seconds, float amplitude = 0.5f,
                        int channels = 1) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const float value = amplitude * static_cast<float>(std::sin(2 * M_PI * frequency * double(i) / rate));
        for (int c = 0; c < channels; ++c) {
            samples[i * channels + c] = value;
        }
    }
    return samples;
}

mode_t fileMode(const std::string &path) {
    // Zeroed first, so a path that can't be read gives mode 0, which matches none of the modes the
    // tests expect.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Gives each test a fresh folder, removed afterwards. The writer refuses a path that exists, so
// leftovers from another test would make it fail.
class AacFileWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char *name) const { return (dir.path() + QLatin1Char('/') + name).toStdString(); }
};

// Written in 480-sample chunks, as the sink writes.
void writeInChunks(AacFileWriter &writer, const std::vector<float> &samples) {
    // The last chunk may be shorter: 3 s at 44100 Hz is 132300 samples, which makes 275 full
    // chunks and one of 300.
    for (size_t at = 0; at < samples.size(); at += 480) {
        writer.write(samples.data() + at, static_cast<int>(std::min<size_t>(480, samples.size() - at)));
    }
}

} // namespace

TEST_F(AacFileWriterTest, FinishedFileIsPlainMonoAacWithTheIndexInFront) {
    for (const int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        // One name per rate, since the second writer could not open the first one's file.
        const std::string file = path(rate == 48000 ? "a.m4a" : "b.m4a");
        {
            AacFileWriter writer(file, rate, 64000);
            writeInChunks(writer, tone(1000, rate, 3.0));
            writer.finish();
            writer.finish(); // harmless
        }
        const auto decoded = decodeAudioFile(file);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->codec, "aac");
        EXPECT_EQ(decoded->sampleRate, rate);
        EXPECT_EQ(decoded->channels, 1);
        // The tolerance of 0.05 s is 2400 samples at 48000 Hz, a little over two AAC frames of
        // 1024, which leaves room for the encoder's padding.
        EXPECT_NEAR(decoded->containerDuration, 3.0, 0.05);
        EXPECT_NEAR(decoded->decodedSeconds(), 3.0, 0.05);
        EXPECT_TRUE(decoded->indexInFront);
        // Measures from 0.5 s to 2.5 s, away from the edges, where the codec starts and ends. A
        // perfect tone would give about 0.5.
        EXPECT_GT(toneStrength(decoded->samples, rate, 1000, rate / 2, rate * 5 / 2), 0.4);
        EXPECT_EQ(fileMode(file), 0600u);
    }
}

// A crash loses at most the audio not yet in a fragment: one fragment's
// length and the encoder's two frames in hand.
TEST_F(AacFileWriterTest, UnfinishedFileStillDecodesUpToTheLastFragment) {
    const std::string file = path("crash.m4a");
    const double written = 2.9;
    {
        AacFileWriter writer(file, 48000, 64000);
        writeInChunks(writer, tone(1000, 48000, written));
        // Destroyed without finish(), as a crash would leave it.
    }
    const auto decoded = decodeAudioFile(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codec, "aac");
    const double fragment = std::chrono::duration<double>(AacFileWriter::fragmentDuration).count();
    // The limit follows fragmentDuration, so it still holds if that changes. The two frames in
    // hand add 2 * 1024 / 48000, about 0.043 s.
    EXPECT_GE(decoded->decodedSeconds(), written - fragment - 2 * 1024.0 / 48000);
    // Samples 24000 to 96000 are 0.5 s to 2.0 s; if less was decoded, the measurement stops at the
    // end of the audio.
    EXPECT_GT(toneStrength(decoded->samples, 48000, 1000, 24000, 96000), 0.4);
}

// What a crash or a kill leaves (fragments, the last one perhaps cut off) is
// completed into the plain file finish() would have made, up to the last
// whole packet; a file that is complete already is left as it is.
TEST_F(AacFileWriterTest, ACutOffFileIsCompletedUpToItsLastWholePacket) {
    // With 0 the file is just as the writer left it when it was destroyed; with 3000 its tail is
    // missing too, so the last fragment is no longer whole.
    for (const int cutBytes : {0, 3000}) {
        SCOPED_TRACE(cutBytes);
        const std::string file = path(cutBytes ? "cut.m4a" : "killed.m4a");
        {
            AacFileWriter writer(file, 48000, 64000);
            writeInChunks(writer, tone(1000, 48000, 3.5));
        }
        const qint64 size = QFileInfo(QString::fromStdString(file)).size();
        ASSERT_EQ(::truncate(file.c_str(), size - cutBytes), 0);
        // Makes sure the file really is unfinished. Were it plain already, completeLeftover()
        // would have nothing to do and the checks below would prove nothing.
        ASSERT_TRUE(Mp4AudioRewriter::isFragmented(file));
        RecordingFiles::completeLeftover(QString::fromStdString(file));

        EXPECT_FALSE(Mp4AudioRewriter::isFragmented(file));
        const auto decoded = decodeAudioFile(file);
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->indexInFront);
        EXPECT_EQ(decoded->codec, "aac");
        // Of the 3.5 s written, the audio not yet in a fragment is lost in both cases. The cut
        // file may lose more, so its limit is lower.
        EXPECT_GE(decoded->decodedSeconds(), cutBytes ? 1.9 : 2.4);
        // The new index must state the length that can really be decoded, not the one that was
        // recorded.
        EXPECT_NEAR(decoded->containerDuration, decoded->decodedSeconds(), 0.05);
        EXPECT_GT(toneStrength(decoded->samples, 48000, 1000, 24000, 72000), 0.4);
        EXPECT_EQ(fileMode(file), 0600u);
        // The plain file is built under this name beside the original; none may be left behind
        // after a success.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file + ".partial")));

        // The size serves as a cheap sign that the second call rewrote nothing.
        const qint64 completed = QFileInfo(QString::fromStdString(file)).size();
        RecordingFiles::completeLeftover(QString::fromStdString(file));
        EXPECT_EQ(QFileInfo(QString::fromStdString(file)).size(), completed) << "a plain file stays as it is";
    }
}

// With no room to write the plain file beside it (a full disk; here its name
// is taken), a cut-off file is still made whole in place: it ends at its
// last whole packet and keeps every one of them for when it can be completed.
TEST_F(AacFileWriterTest, WithoutRoomToRewriteACutOffFileEndsAtItsLastWholePacketInPlace) {
    const std::string file = path("full.m4a");
    const std::string copy = path("copy.m4a");
    {
        AacFileWriter writer(file, 48000, 64000);
        writeInChunks(writer, tone(1000, 48000, 3.5));
    }
    const qint64 size = QFileInfo(QString::fromStdString(file)).size();
    ASSERT_EQ(::truncate(file.c_str(), size - 3000), 0);
    // Copied after the cut, so both files start from the same damaged bytes. The copy will be
    // completed in one go, for comparison with the file that is trimmed first.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file), QString::fromStdString(copy)));
    // A folder holding the name stops the rewrite from creating its file there, without having to
    // fill a disk.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(file + ".partial"))); // no plain file can be written

    // The caller is told that completing failed, although the file has been trimmed by then. It is
    // still fragmented, so a later call can pick it up again.
    EXPECT_THROW(RecordingFiles::completeLeftover(QString::fromStdString(file)), AudioError);
    EXPECT_TRUE(Mp4AudioRewriter::isFragmented(file));
    const qint64 trimmed = QFileInfo(QString::fromStdString(file)).size();
    EXPECT_LT(trimmed, size - 3000) << "the cut packet is gone";
    const auto whole = decodeAudioFile(file);
    ASSERT_TRUE(whole);
    EXPECT_GE(whole->decodedSeconds(), 1.9);
    // Trimming a second time finds no partial packet and must take nothing more, so repeated
    // failed attempts don't eat into the recording.
    Mp4AudioRewriter::trimInPlace(file);
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).size(), trimmed) << "a whole file stays as it is";

    // Once there is room, it completes to the same audio as the cut-off file would have.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(file + ".partial")));
    RecordingFiles::completeLeftover(QString::fromStdString(file));
    RecordingFiles::completeLeftover(QString::fromStdString(copy));
    const auto completed = decodeAudioFile(file);
    const auto direct = decodeAudioFile(copy);
    ASSERT_TRUE(completed && direct);
    EXPECT_TRUE(completed->indexInFront);
    EXPECT_GE(completed->decodedSeconds(), 1.9);
    // Equal sample for sample: trimming first cost no whole packet that completing directly would
    // have kept.
    EXPECT_EQ(completed->samples, direct->samples);
}

// Only a file with a whole audio packet holds audio: one cut off right after
// its start holds nothing but its header.
TEST_F(AacFileWriterTest, AFileHoldsAudioOnlyWithAWholePacket) {
    const std::string header = path("header.m4a");
    const std::string fragments = path("fragments.m4a");
    const std::string finished = path("finished.m4a");
    const std::string garbage = path("garbage.m4a");
    {
        // Is given no samples, so what it leaves is the start of a file without any audio.
        AacFileWriter only(header, 48000, 64000);
        AacFileWriter cut(fragments, 48000, 64000);
        // Never finished, but long enough for at least one fragment to have reached the file.
        writeInChunks(cut, tone(1000, 48000, 2.5));
        AacFileWriter whole(finished, 48000, 64000);
        // Only half a second, so this also shows that finish() brings out audio too short to rely
        // on fragments.
        writeInChunks(whole, tone(1000, 48000, 0.5));
        // The writers are destroyed at the end of this block, before the files are looked at.
        whole.finish();
    }
    {
        QFile noise(QString::fromStdString(garbage));
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        // Bytes that form no MP4 structure. Such a file must give a plain false, whereas a file
        // that can't be opened at all throws, as the last check shows.
        noise.write(QByteArray(4096, '\x17'));
    }
    EXPECT_LT(QFileInfo(QString::fromStdString(header)).size(), 2000);
    EXPECT_FALSE(Mp4AudioRewriter::holdsPacket(header));
    EXPECT_TRUE(Mp4AudioRewriter::holdsPacket(fragments));
    EXPECT_TRUE(Mp4AudioRewriter::holdsPacket(finished));
    EXPECT_FALSE(Mp4AudioRewriter::holdsPacket(garbage));
    EXPECT_THROW(Mp4AudioRewriter::holdsPacket(path("missing.m4a")), AudioError);
}

TEST_F(AacFileWriterTest, RefusesToOpenExistingOrUnreachablePaths) {
    const std::string existing = path("taken.m4a");
    {
        QFile taken(QString::fromStdString(existing));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        // Known content, read back at the end to show that the refused open neither emptied nor
        // replaced the file.
        taken.write("keep me");
    }
    // Two different causes, a name already taken and a folder that doesn't exist, are reported
    // under the same code.
    for (const std::string &target : {existing, path("missing/dir/x.m4a")}) {
        SCOPED_TRACE(target);
        try {
            AacFileWriter writer(target);
            // FAIL() records the failure and returns from the test; it doesn't throw, so the catch
            // below can't swallow it.
            FAIL() << "opened";
        } catch (const AudioError &error) {
            EXPECT_EQ(error.code(), AudioError::Code::fileOpen);
            EXPECT_FALSE(error.localizedDescription().isEmpty());
        }
    }
    QFile taken(QString::fromStdString(existing));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("keep me"));
}

TEST(AudioConverterTest, ResamplesAndDownmixesKeepingContinuityAcrossBuffers) {
    AudioConverter converter(CaptureFormat{44100, 2}, 48000);
    const std::vector<float> input = tone(1000, 44100, 1.0, 0.5f, 2);
    std::vector<float> output;
    // Counts in frames, 441 at a time, which is 10 ms; the input holds two floats per frame, hence
    // the halved size here and the doubled offset below.
    for (size_t at = 0; at < input.size() / 2; at += 441) {
        const auto part = converter.convert(input.data() + at * 2, 441);
        // 441 frames at 44100 Hz become 480 at 48000, so a buffer may return at most 480 + 1 + 32
        // = 513 samples. The margin allows for samples the resampler held back from earlier
        // buffers.
        EXPECT_LE(part.size(), size_t(441 * 48000 / 44100 + 1 + 32));
        output.insert(output.end(), part.begin(), part.end());
    }
    // One second should come out as 48000 samples; the tolerance covers what the resampler still
    // holds, as it is never flushed here.
    EXPECT_NEAR(double(output.size()), 48000.0, 100.0);
    // Leaves out the first and last 0.1 s. The limit is close to the ideal 0.5 because a gap or
    // jump where buffers meet would spread the energy away from 1000 Hz.
    EXPECT_GT(toneStrength(output, 48000, 1000, 4800, 43200), 0.45);
    // A rate of zero is refused when the converter is made, before any conversion could divide by
    // it.
    EXPECT_THROW(AudioConverter(CaptureFormat{0, 1}, 48000), AudioError);
}

TEST(RecordingFilesTest, RecordingsLiveInAPrivateFolderUnderFreshNames) {
    const QString first = RecordingFiles::newRecordingPath(QStringLiteral("Meeting"));
    // The same title is asked for twice on purpose: the names must differ even when requested
    // moments apart.
    const QString second = RecordingFiles::newRecordingPath(QStringLiteral("Meeting"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("Meeting ")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".m4a")));
    const QString folder = QFileInfo(first).absolutePath();
    EXPECT_EQ(fileMode(folder.toStdString()), 0700u);
    EXPECT_TRUE(folder.startsWith(Paths::productDataDir())) << "kept across restarts, unlike the temporary folder";

    // Dictations keep out of it: they are never offered back.
    const QString dictation = RecordingFiles::newDictationPath(QStringLiteral("Voice Note"));
    EXPECT_TRUE(dictation.startsWith(Paths::tempDir()));
    EXPECT_EQ(fileMode(QFileInfo(dictation).absolutePath().toStdString()), 0700u);

    // What a run leaves there is listed oldest first; a half-written rewrite is not.
    const auto touch = [](const QString &path, int ageSeconds) {
        // The data is flushed before the time is set, because a write that happened on closing
        // would move the modification time back to now.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    // The second path gets the older time, so the listing has to go by modification time and not
    // by the order in which the names were made.
    touch(second, 100);
    touch(first, 50);
    touch(first + QStringLiteral(".partial"), 10);
    // Older than both recordings, so it would head the list if the dictation folder were searched.
    touch(dictation, 200);
    // Compares the whole list, so any other recording left in the folder would fail this too.
    EXPECT_EQ(RecordingFiles::leftovers(), (QStringList{second, first}));
}

TEST(RecordingFilesTest, RefusesAFolderPlantedAsASymlink) {
    const QString folder = RecordingFiles::privateDirectory();
    // The real folder has to go first, or the link could not take its name. This also deletes
    // recordings that earlier tests left there.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTemporaryDir elsewhere;
    // The target is a real folder that can be written to, so merely checking that the path exists
    // and is a folder would let it through.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    EXPECT_THROW(RecordingFiles::privateDirectory(), AudioError);
    // Removes the link itself and not the folder it points to; after that the private folder can
    // be created anew.
    QFile::remove(folder);
    EXPECT_NO_THROW(RecordingFiles::privateDirectory());
}

// --- Against the private PulseAudio daemon ---

TEST(PulseAudioDevicesTest, ListsMicrophonesDefaultAndOutputAndReportsALostSource) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    PulseAudioDevices devices;
    QStringList ids;
    for (const AudioInputDevice &device : devices.inputs()) {
        ids.append(device.id);
        EXPECT_TRUE(device.isConnected);
    }
    EXPECT_EQ(ids,
              (QStringList{QStringLiteral("mic"), QStringLiteral("mic2")})); // monitors are not microphones
    ASSERT_TRUE(devices.defaultInput());
    EXPECT_EQ(devices.defaultInput()->id, QStringLiteral("mic"));
    EXPECT_TRUE(devices.hasOutput());

    // Connected before the source is removed, so the signal can't be missed.
    QSignalSpy lost(&devices, &AudioDevices::inputLost);
    ASSERT_TRUE(removeSource(QStringLiteral("mic2")));
    // The daemon's notice arrives some time after the removal, so the test has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return lost.count() > 0; }));
    EXPECT_EQ(lost.first().first().toString(), QStringLiteral("mic2"));
    // Waited for separately, so the test doesn't depend on the list being updated before the
    // signal is sent.
    EXPECT_TRUE(waitUntil([&] { return devices.inputs().size() == 1; }));
}

TEST(PulseCaptureStreamTest, DeliversBothSourcesTimedOnTheMonotonicClock) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    PulseCaptureStream stream;
    // Guards the counts and the skew, which the chunk callback changes while the test polls them,
    // possibly from another thread.
    std::mutex mutex;
    std::map<CaptureSourceKind, int> frames;
    double worstSkew = 0;
    // Set before start(), so the first chunks are counted as well.
    stream.setCallbacks(
        {[&](const CaptureChunk &chunk) {
             // Seconds on the steady clock, the scale hostTime has to be on for the difference to
             // mean anything.
             const double now =
                 std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
             std::lock_guard lock(mutex);
             EXPECT_EQ(chunk.format, (CaptureFormat{48000, 1}));
             frames[chunk.kind] += chunk.frames;
             worstSkew = std::max(worstSkew, std::fabs(now - chunk.hostTime));
         },
         {},
         {}});
    AudioCaptureStream::Request request;
    request.systemAudio = true;
    request.microphoneId = "mic";
    runSync(stream.start(request));
    // More than 24000 frames is over half a second at 48000 Hz, asked of both sources so that one
    // alone can't pass. A source that has delivered nothing yet reads as 0.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return frames[CaptureSourceKind::systemAudio] > 24000 &&
               frames[CaptureSourceKind::microphone] > 24000;
    }));
    // Stopped before the lock is taken below: holding it during stop() could block a callback that
    // the stop has to wait for.
    runSync(stream.stop());
    std::lock_guard lock(mutex);
    // A loose limit: it is there to catch times taken from a different clock, not to measure
    // latency.
    EXPECT_LT(worstSkew, 1.0);
}

TEST(PulseCaptureStreamTest, StartFailsForAMissingMicrophoneAndStopsWhenItIsRemoved) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    {
        PulseCaptureStream stream;
        AudioCaptureStream::Request request;
        request.microphoneId = "no-such-source";
        // The missing source shows as an error from the start itself, so a caller needn't wait for
        // a callback to learn of it.
        EXPECT_THROW(runSync(stream.start(request)), AudioError);
    }
    PulseCaptureStream stream;
    // Atomic because the stop callback may run on another thread while the test polls the flag.
    std::atomic<bool> stopped = false;
    stream.setCallbacks({[](const CaptureChunk &) {},
                         [&](const std::string &) {
                             stopped = true;
                         },
                         {}});
    AudioCaptureStream::Request request;
    request.microphoneId = "mic2";
    // Asks for the loss of the microphone to end the stream, which is what makes the stop callback
    // fire here.
    request.failWhenMicrophoneGoes = true;
    // Returns once capture has started, so the removal below hits a running stream and not one
    // still starting.
    runSync(stream.start(request));
    ASSERT_TRUE(removeSource(QStringLiteral("mic2")));
    EXPECT_TRUE(waitUntil([&] { return stopped.load(); }));
}
