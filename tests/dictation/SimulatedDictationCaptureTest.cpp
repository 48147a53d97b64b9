#include "dictation/SimulatedDictationCapture.h"
#include "capture/AudioRecorder.h"
#include "platform/audio/AudioError.h"

#include "RunSync.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A RIFF/WAVE file of interleaved frames, 16-bit integer or 32-bit float.
QByteArray wavFile(int rate, int channels, bool floating, const std::vector<float> &interleaved) {
    QByteArray data;
    // Integer samples are scaled by 32767 and rounded, so 0.5 is stored as 16384 and comes back
    // slightly off; float samples are stored as they are.
    for (float value : interleaved) {
        if (floating) {
            char bytes[4];
            qToLittleEndian(value, bytes);
            data.append(bytes, 4);
        } else {
            char bytes[2];
            qToLittleEndian(qint16(std::lround(value * 32767)), bytes);
            data.append(bytes, 2);
        }
    }
    const int bits = floating ? 32 : 16;
    auto u32 = [](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        return QByteArray(bytes, 4);
    };
    auto u16 = [](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        return QByteArray(bytes, 2);
    };
    // Format tag 1 is integer PCM and 3 is IEEE float. After the rate come bytes per second and
    // bytes per frame: 16-bit stereo at 8000 gives 32000 and 4.
    QByteArray fmt = u16(floating ? 3 : 1) + u16(quint16(channels)) + u32(quint32(rate)) +
                     u32(quint32(rate * channels * bits / 8)) + u16(quint16(channels * bits / 8)) +
                     u16(quint16(bits));
    // An odd-sized chunk the reader must step over, padding included.
    const QByteArray list = "LIST" + u32(3) + "abc" + QByteArray(1, '\0');
    // The extra chunk sits before "data" on purpose. It declares 3 bytes but takes 4 with its
    // padding, so a reader that skips only 3 looks for the next chunk one byte too early.
    const QByteArray body = "WAVE" + ("fmt " + u32(quint32(fmt.size())) + fmt) + list +
                            ("data" + u32(quint32(data.size())) + data);
    // The RIFF size counts what follows it, from "WAVE" on, and not the 8 bytes of "RIFF" and the
    // size itself.
    return "RIFF" + u32(quint32(body.size())) + body;
}

// An existing file of the same name is replaced, which the refused cases use by writing "bad.wav"
// again each time.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(SimulatedDictationCapture, ReadsWavFilesAsMonoAtTheAskedRate) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray file;
        int rate;
        std::vector<float> expected;
    };
    const QList<Case> cases = {
        // Stereo frames average to mono.
        {"16-bit stereo", wavFile(8000, 2, false, {0.5f, 0.f, -0.5f, -0.25f}), 8000, {0.25f, -0.375f}},
        {"float mono", wavFile(8000, 1, true, {0.1f, -0.2f, 0.3f}), 8000, {0.1f, -0.2f, 0.3f}},
        // Twice the rate: a sample between each pair, the last held.
        {"upsampled", wavFile(8000, 1, true, {0.f, 0.4f}), 16000, {0.f, 0.2f, 0.4f, 0.4f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> samples =
            SimulatedDictationCapture::load(write(dir, QString::fromLatin1(c.name), c.file), c.rate);
        // Stops the test on a wrong length, as the loop below indexes both lists.
        ASSERT_EQ(samples.size(), c.expected.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            // The tolerance leaves room for 16-bit rounding, whose steps are about 0.00003.
            EXPECT_NEAR(samples[i], c.expected[i], 1e-3) << i;
        }
    }

    // What is not a PCM WAV file is refused with a reason.
    const QList<QByteArray> refused = {
        QByteArray("not audio at all"),
        wavFile(8000, 1, false, {}).replace("fmt ", "junk"),
        wavFile(8000, 1, false, {0.1f}).replace(34, 2, QByteArray("\x08\x00", 2)), // 8-bit
    };
    // The 8-bit case patches byte 34: 12 bytes of RIFF header, 8 of chunk header, then 14 into the
    // format chunk, where the bits per sample are.
    for (const QByteArray &bytes : refused) {
        EXPECT_THROW(SimulatedDictationCapture::load(write(dir, QStringLiteral("bad.wav"), bytes), 8000),
                     AudioError);
    }
    EXPECT_THROW(SimulatedDictationCapture::load(dir.filePath(QStringLiteral("missing.wav")), 8000), AudioError);

    // Without a file: the built-in tone, with sound and pauses.
    const std::vector<float> tone = SimulatedDictationCapture::load(QString(), 8000);
    // Four seconds at the asked rate, 32000 samples here.
    ASSERT_EQ(tone.size(), 4u * 8000u);
    const auto peak = *std::max_element(tone.begin(), tone.end());
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.f);
}

TEST(SimulatedDictationCapture, RecordsTheSoundLikeAMicrophone) {
    QTemporaryDir dir;
    // One second of a loud 440 Hz tone.
    std::vector<float> sine(8000);
    for (size_t i = 0; i < sine.size(); ++i) {
        sine[i] = 0.8f * float(std::sin(2 * 3.14159265 * 440 * double(i) / 8000));
    }
    const QString sound = write(dir, QStringLiteral("tone.wav"), wavFile(8000, 1, false, sine));
    const QString path = dir.filePath(QStringLiteral("dictation.m4a"));

    std::unique_ptr<RecordingEngine> engine = SimulatedDictationCapture::makeRecorder(sound, path);
    ASSERT_TRUE(engine->record());
    // Waits for recorded time, not wall time; the 30 seconds are only a ceiling for slow machines.
    ASSERT_TRUE(waitUntil([&] { return engine->currentTime() >= 0.3; }, 30s));
    // Meters are refreshed by this call, so it has to come before the power is read.
    engine->updateMeters();
    // The tone's peak of 0.8 is about -2 dB.
    EXPECT_NEAR(engine->averagePower(0), 20 * std::log10(0.8f), 1.0);
    engine->stop();
    // Looked at after `stop`, so that errors from finishing the file count too.
    EXPECT_FALSE(engine->failure());
    EXPECT_GT(QFileInfo(path).size(), 0);

    // A file that is not audio: the start fails and the recorder hears of it.
    const QString bad = write(dir, QStringLiteral("bad.wav"), QByteArray("nothing"));
    std::unique_ptr<RecordingEngine> broken =
        SimulatedDictationCapture::makeRecorder(bad, dir.filePath(QStringLiteral("broken.m4a")));
    // The error callback is reached through the concrete recorder type, so the engine must really
    // be an `AudioRecorder`.
    auto *recorder = dynamic_cast<AudioRecorder *>(broken.get());
    ASSERT_NE(recorder, nullptr);
    int errors = 0;
    // Set before `record`, so a failure during the start is not missed.
    recorder->onEncodeError = [&] { ++errors; };
    broken->record();
    EXPECT_TRUE(waitUntil([&] { return errors > 0; }, 30s));
    // No sound was taken in, so the time stays at exactly 0.
    EXPECT_EQ(broken->currentTime(), 0);
    broken->stop();
}
