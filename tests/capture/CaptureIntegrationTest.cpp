#include "AudioFileProbe.h"
#include "PulseTestEnvironment.h"
#include "RunSync.h"

#include "capture/MeetingRecorder.h"
#include "capture/VoiceNoteRecorder.h"
#include "platform/audio/PulseAudioDevices.h"
#include "platform/audio/RecordingFiles.h"
#include "platform/defaults/MemoryDefaults.h"

#include <QFile>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

// Real capture against the private daemon of with-pulseaudio.sh: the output
// plays 440 Hz, "mic" is 880 Hz and "mic2" 660 Hz.
namespace {

using namespace std::chrono_literals;

struct LiveCapture {
    LiveCapture() {
        dependencies = CaptureDependencies::system();
        dependencies.devices = &devices;
        dependencies.defaults = &defaults;
        dependencies.sleep = nullptr;
    }
    PulseAudioDevices devices;
    MemoryDefaults defaults;
    CaptureDependencies dependencies;
};

// Records until `seconds` are on the timeline; `loudest` gets the highest level seen.
bool recordFor(RecordingEngine &engine, double seconds, float *loudest = nullptr) {
    return waitUntil(
               [&] {
                   if (loudest) {
                       *loudest = std::max(*loudest, engine.averagePower(0));
                   }
                   return engine.currentTime() >= seconds || engine.failure();
               },
               15s) &&
           !engine.failure();
}

// Records until the level of the written audio passes `peak` (full scale 1).
bool recordUntilLouder(RecordingEngine &engine, float peak) {
    const float decibels = 20.0f * std::log10(peak);
    return waitUntil([&] { return engine.averagePower(0) > decibels || engine.failure(); }, 15s) &&
           !engine.failure();
}

// Runs `pactl load-module …`; the new module's index, or empty when it failed.
QString loadModule(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("load-module")} + arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Unloads the module loaded with `argument` (e.g. "sink_name=speakers"), as
// unplugging the device would.
bool unloadModuleWith(const QString &argument) {
    QProcess process;
    process.start(QStringLiteral("pactl"),
                  {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    if (!process.waitForFinished(5000)) {
        return false;
    }
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.contains(argument)) {
            return pactl({QStringLiteral("unload-module"), line.section(QLatin1Char('\t'), 0, 0)});
        }
    }
    return false;
}

// How many record streams the server has.
int recordStreams() {
    QProcess process;
    process.start(QStringLiteral("pactl"),
                  {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    if (!process.waitForFinished(5000)) {
        return -1;
    }
    return static_cast<int>(QString::fromUtf8(process.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                .size());
}

// Amplitude of `frequency` in samples[from, to) (Goertzel).
double toneAmplitude(const std::vector<float> &samples, double frequency, size_t from, size_t to) {
    const double strength = toneStrength(samples, 48000, frequency, from, to);
    double energy = 0;
    for (size_t i = from; i < to; ++i) {
        energy += double(samples[i]) * samples[i];
    }
    // strength = power / (n · energy) and a tone of amplitude a has power (a n / 2)².
    return 2.0 * std::sqrt(strength * energy / double(to - from));
}

} // namespace

TEST(CaptureIntegrationTest, MeetingAndVoiceNoteFilesHoldTheirTonesAsMonoAac) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    struct Case {
        const char *mode;
        bool meeting;
        std::vector<double> present;
        std::vector<double> absent;
    };
    for (const Case &c :
         {Case{"Meeting", true, {440, 880}, {660}}, Case{"Voice Note", false, {880}, {440, 660}}}) {
        SCOPED_TRACE(c.mode);
        LiveCapture live;
        const QString file = RecordingFiles::newRecordingPath(QString::fromUtf8(c.mode));
        {
            std::unique_ptr<RecordingEngine> engine;
            if (c.meeting) {
                auto meeting = std::make_unique<MeetingRecorder>(file, live.dependencies);
                runSync(meeting->start());
                engine = std::move(meeting);
            } else {
                auto voice = std::make_unique<VoiceNoteRecorder>(file, live.dependencies);
                voice->configure();
                engine = std::move(voice);
            }
            ASSERT_TRUE(engine->record());
            float loudest = -100;
            EXPECT_TRUE(recordFor(*engine, 3.0, &loudest))
                << engine->failure().value_or(QString()).toStdString();
            EXPECT_GT(loudest, -20.0f);
            engine->stop();
            EXPECT_FALSE(engine->failure());
        }
        const auto decoded = decodeAudioFile(file.toStdString());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->codec, "aac");
        EXPECT_EQ(decoded->sampleRate, 48000);
        EXPECT_EQ(decoded->channels, 1);
        EXPECT_NEAR(decoded->containerDuration, 3.0, 0.1);
        for (const double frequency : c.present) {
            EXPECT_GT(toneStrength(decoded->samples, 48000, frequency), 0.02) << frequency << " Hz missing";
        }
        for (const double frequency : c.absent) {
            EXPECT_LT(toneStrength(decoded->samples, 48000, frequency), 0.01) << frequency << " Hz present";
        }
    }
}

TEST(CaptureIntegrationTest, RemovingTheMicrophoneSwitchesThenFailsWhenNoneIsLeft) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    for (const bool meeting : {true, false}) {
        SCOPED_TRACE(meeting ? "meeting" : "voice note");
        LiveCapture live;
        if (!meeting) {
            ASSERT_TRUE(pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                               QStringLiteral("master=micfeed1.monitor"), QStringLiteral("source_name=mic"),
                               QStringLiteral("source_properties=device.description=Mic1")}));
            ASSERT_TRUE(pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                               QStringLiteral("master=micfeed2.monitor"), QStringLiteral("source_name=mic2"),
                               QStringLiteral("source_properties=device.description=Mic2")}));
            ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}));
            ASSERT_TRUE(waitUntil([&] { return live.devices.inputs().size() == 2; }));
        }
        const QString file = RecordingFiles::newRecordingPath(QStringLiteral("Meeting"));
        std::unique_ptr<RecordingEngine> engine;
        if (meeting) {
            auto recorder = std::make_unique<MeetingRecorder>(file, live.dependencies);
            runSync(recorder->start());
            engine = std::move(recorder);
        } else {
            auto recorder = std::make_unique<VoiceNoteRecorder>(file, live.dependencies);
            recorder->configure();
            engine = std::move(recorder);
        }
        const QString firstName = engine->microphoneName().value_or(QString());
        ASSERT_TRUE(engine->record());
        ASSERT_TRUE(recordFor(*engine, 1.0));

        ASSERT_TRUE(removeSource(QStringLiteral("mic")));
        ASSERT_TRUE(waitUntil([&] { return engine->notice().has_value() || engine->failure(); }, 10s));
        ASSERT_FALSE(engine->failure()) << engine->failure()->toStdString();
        const QString secondName = engine->microphoneName().value_or(QString());
        EXPECT_NE(secondName, firstName);
        EXPECT_EQ(engine->notice()->message, firstName +
                                                 QStringLiteral(" disconnected. Now recording from ") +
                                                 secondName + QLatin1Char('.'));
        ASSERT_TRUE(recordFor(*engine, 4.0));

        ASSERT_TRUE(removeSource(QStringLiteral("mic2")));
        ASSERT_TRUE(waitUntil([&] { return engine->failure().has_value(); }, 10s));
        EXPECT_EQ(*engine->failure(),
                  secondName + QStringLiteral(" disconnected. Connect a microphone, then save "
                                              "the audio captured so far."));
        engine->stop();
        // The file is completed after stop, on the engine's own thread; the
        // engine waits for it as it goes.
        engine.reset();
        const auto decoded = decodeAudioFile(file.toStdString());
        ASSERT_TRUE(decoded);
        // The replacement's tone landed in the file (after the switch); silence reads near 0,
        // a loaded machine can drop part of the tone.
        double strongest = 0;
        for (size_t at = 0; at + 24000 <= decoded->samples.size(); at += 12000) {
            strongest = std::max(strongest, toneStrength(decoded->samples, 48000, 660, at, at + 24000));
        }
        EXPECT_GT(strongest, 0.03);
    }
}

// The first buffer of a voice note starts its time, so the tone is there from
// the file's first 100 ms (the capture takes a while to deliver after start).
TEST(CaptureIntegrationTest, AVoiceNoteHoldsTheToneFromItsFirstHundredMilliseconds) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    LiveCapture live;
    const QString file = RecordingFiles::newRecordingPath(QStringLiteral("Voice Note"));
    {
        VoiceNoteRecorder voice(file, live.dependencies);
        voice.configure();
        ASSERT_TRUE(voice.record());
        EXPECT_TRUE(recordFor(voice, 1.0)) << voice.failure().value_or(QString()).toStdString();
        voice.stop();
    }
    const auto decoded = decodeAudioFile(file.toStdString());
    ASSERT_TRUE(decoded);
    ASSERT_GE(decoded->samples.size(), 4800u);
    // About 0.5 for a tone filling the window, 0 for silence.
    EXPECT_GT(toneStrength(decoded->samples, 48000, 880, 0, 4800), 0.25);
    QFile::remove(file);
}

// A meeting's system audio follows the default output. The call (550 Hz) plays
// on a headset: switched to it, the recording hears the call; when the headset's
// output is unloaded (the server moves the capture onto the microphone and the
// call onto the speakers), it goes on with the speakers' monitor and never
// records the microphone twice.
TEST(CaptureIntegrationTest, MeetingSystemAudioFollowsTheDefaultOutput) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    constexpr double call = 550;
    constexpr double microphone = 880;
    struct Case {
        const char *name;
        bool unload;
        bool callBefore;
    };
    for (const Case &c :
         {Case{"switch to the headset", false, false}, Case{"headset unloaded", true, true}}) {
        SCOPED_TRACE(c.name);
        const QString output =
            loadModule({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=headset")});
        ASSERT_FALSE(output.isEmpty());
        const QString callTone = loadModule(
            {QStringLiteral("module-sine"), QStringLiteral("sink=headset"), QStringLiteral("frequency=550")});
        ASSERT_FALSE(callTone.isEmpty());
        // Outputs that run at a device's pace: with no low-latency client a
        // null output renders two-second blocks, and its monitor is silent
        // that long after the capture moves onto it.
        QProcess speakersPace;
        QProcess headsetPace;
        for (auto [process, source] : {std::pair{&speakersPace, QStringLiteral("speakers.monitor")},
                                       std::pair{&headsetPace, QStringLiteral("headset.monitor")}}) {
            process->setStandardOutputFile(QProcess::nullDevice());
            process->start(QStringLiteral("pacat"),
                           {QStringLiteral("--record"), QStringLiteral("--raw"),
                            QStringLiteral("--latency-msec=10"), QStringLiteral("-d"), source});
            ASSERT_TRUE(process->waitForStarted(5000));
        }
        if (c.unload) {
            ASSERT_TRUE(pactl({QStringLiteral("set-default-sink"), QStringLiteral("headset")}));
        }
        LiveCapture live;
        const QString file = RecordingFiles::newRecordingPath(QStringLiteral("Meeting"));
        // Seconds on the recording's timeline at each step.
        double flowing = 0;
        double changed = 0;
        double heard = 0;
        {
            MeetingRecorder meeting(file, live.dependencies);
            runSync(meeting.start());
            ASSERT_TRUE(meeting.record());
            // The microphone alone peaks at 0.25, one more tone takes it to 0.5, both outputs' to 0.75.
            ASSERT_TRUE(recordUntilLouder(meeting, 0.4)) << "no system audio";
            flowing = meeting.currentTime();
            ASSERT_TRUE(recordFor(meeting, flowing + 1.0))
                << meeting.failure().value_or(QString()).toStdString();
            changed = meeting.currentTime();
            if (c.unload) {
                ASSERT_TRUE(pactl({QStringLiteral("unload-module"), output}));
                // The desktop's choice of the remaining output.
                ASSERT_TRUE(pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}));
            } else {
                ASSERT_TRUE(pactl({QStringLiteral("set-default-sink"), QStringLiteral("headset")}));
                EXPECT_TRUE(recordUntilLouder(meeting, 0.6)) << "the call never came";
            }
            heard = meeting.currentTime();
            EXPECT_TRUE(recordFor(meeting, heard + 1.5))
                << meeting.failure().value_or(QString()).toStdString();
            meeting.stop();
            EXPECT_FALSE(meeting.failure());
        }
        speakersPace.kill();
        headsetPace.kill();
        speakersPace.waitForFinished(5000);
        headsetPace.waitForFinished(5000);
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")});
        pactl({QStringLiteral("unload-module"), callTone});
        pactl({QStringLiteral("unload-module"), output});

        const auto decoded = decodeAudioFile(file.toStdString());
        ASSERT_TRUE(decoded);
        const std::vector<float> &samples = decoded->samples;
        auto frame = [&](double seconds) {
            return std::min(samples.size(), size_t(seconds * 48000));
        };
        const size_t beforeFrom = frame(flowing + 0.1);
        const size_t beforeTo = frame(changed - 0.1);
        const size_t afterFrom = frame(heard + 0.6); // past the sink's half-second write lag
        const size_t afterTo = samples.size();
        ASSERT_GT(beforeTo, beforeFrom + 24000);
        ASSERT_GT(afterTo, afterFrom + 24000);
        // Before: the call only when the headset was the output from the start.
        const double callBefore = toneStrength(samples, 48000, call, beforeFrom, beforeTo);
        if (c.callBefore) {
            EXPECT_GT(callBefore, 0.02);
        } else {
            EXPECT_LT(callBefore, 0.01);
        }
        EXPECT_GT(toneStrength(samples, 48000, call, afterFrom, afterTo), 0.02) << "the call dropped out";
        // The microphone is heard once, at the same level throughout.
        const double micBefore = toneAmplitude(samples, microphone, beforeFrom, beforeTo);
        const double micAfter = toneAmplitude(samples, microphone, afterFrom, afterTo);
        EXPECT_NEAR(micAfter / micBefore, 1.0, 0.3);
        QFile::remove(file);
    }
}

// With every output unloaded mid-recording the server moves the system-audio
// capture onto the microphone; the capture layer finds no output to follow and
// the meeting fails with its text, keeping what it recorded.
TEST(CaptureIntegrationTest, AMeetingFailsWhenNoOutputIsLeft) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    // A (silent) microphone that needs no output of its own: the daemon's
    // microphones are fed by null outputs, which would count as outputs to follow.
    ASSERT_FALSE(
        loadModule({QStringLiteral("module-null-source"), QStringLiteral("source_name=livemic")}).isEmpty());
    ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("livemic")}));
    ASSERT_TRUE(unloadModuleWith(QStringLiteral("sink_name=micfeed1")));
    ASSERT_TRUE(unloadModuleWith(QStringLiteral("sink_name=micfeed2")));
    const QString headset =
        loadModule({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=headset")});
    ASSERT_FALSE(headset.isEmpty());
    // Outputs and microphone run at a device's pace (see above).
    QProcess speakersPace;
    QProcess headsetPace;
    QProcess microphonePace;
    for (auto [process, source] : {std::pair{&speakersPace, QStringLiteral("speakers.monitor")},
                                   std::pair{&headsetPace, QStringLiteral("headset.monitor")},
                                   std::pair{&microphonePace, QStringLiteral("livemic")}}) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral("pacat"),
                       {QStringLiteral("--record"), QStringLiteral("--raw"),
                        QStringLiteral("--latency-msec=10"), QStringLiteral("-d"), source});
        ASSERT_TRUE(process->waitForStarted(5000));
    }
    // Paced before the capture starts: a null output that renders a long block
    // delivers it at once, stamped seconds back, which the sink takes as late.
    ASSERT_TRUE(waitUntil([] { return recordStreams() >= 3; }, 10s));
    LiveCapture live;
    ASSERT_TRUE(waitUntil([&] { return live.devices.inputs().size() == 1; }, 10s));

    const QString file = RecordingFiles::newRecordingPath(QStringLiteral("Meeting"));
    double before = 0;
    {
        MeetingRecorder meeting(file, live.dependencies);
        runSync(meeting.start());
        ASSERT_TRUE(meeting.record());
        // The microphone is silent: any level is the speakers' tone.
        ASSERT_TRUE(recordUntilLouder(meeting, 0.1))
            << "no system audio: " << meeting.failure().value_or(QString()).toStdString();
        ASSERT_TRUE(recordFor(meeting, meeting.currentTime() + 1.0))
            << meeting.failure().value_or(QString()).toStdString();
        before = meeting.currentTime();

        ASSERT_TRUE(pactl({QStringLiteral("unload-module"), headset}));
        ASSERT_TRUE(unloadModuleWith(QStringLiteral("sink_name=speakers")));
        ASSERT_TRUE(waitUntil([&] { return meeting.failure().has_value(); }, 10s)) << "the meeting went on";
        EXPECT_EQ(*meeting.failure(),
                  QStringLiteral("System audio can’t be recorded any more because no audio output is left. "
                                 "Save the audio captured so far."));
        EXPECT_FALSE(meeting.isRecording());
        meeting.stop();
    }
    for (QProcess *process : {&speakersPace, &headsetPace, &microphonePace}) {
        process->kill();
        process->waitForFinished(5000);
    }
    const auto decoded = decodeAudioFile(file.toStdString());
    ASSERT_TRUE(decoded);
    EXPECT_GE(decoded->containerDuration, before - 0.1);
    // The speakers' tone, recorded while they were there.
    EXPECT_GT(toneStrength(decoded->samples, 48000, 440), 0.02);
    QFile::remove(file);
}
