#include "AudioFileProbe.h"
#include "PulseTestEnvironment.h"
#include "RunSync.h"

#include "capture/MacMeetingRecorder.h"
#include "capture/MacVoiceNoteRecorder.h"
#include "platform/audio/PulseAudioDevices.h"
#include "platform/audio/RecordingFiles.h"
#include "platform/defaults/MemoryDefaults.h"

#include <gtest/gtest.h>

// Real capture against the private daemon of with-pulseaudio.sh: the output
// plays 440 Hz, "mic" is 880 Hz and "mic2" 660 Hz.
namespace {

using namespace std::chrono_literals;

struct LiveCapture {
    LiveCapture() {
        dependencies = MacCaptureDependencies::system();
        dependencies.devices = &devices;
        dependencies.defaults = &defaults;
        dependencies.sleep = nullptr;
    }
    PulseAudioDevices devices;
    MemoryDefaults defaults;
    MacCaptureDependencies dependencies;
};

// Records until `seconds` are on the timeline; `loudest` gets the highest level seen.
bool recordFor(MacRecordingEngine &engine, double seconds, float *loudest = nullptr) {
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
            std::unique_ptr<MacRecordingEngine> engine;
            if (c.meeting) {
                auto meeting = std::make_unique<MacMeetingRecorder>(file, live.dependencies);
                runSync(meeting->start());
                engine = std::move(meeting);
            } else {
                auto voice = std::make_unique<MacVoiceNoteRecorder>(file, live.dependencies);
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
        std::unique_ptr<MacRecordingEngine> engine;
        if (meeting) {
            auto recorder = std::make_unique<MacMeetingRecorder>(file, live.dependencies);
            runSync(recorder->start());
            engine = std::move(recorder);
        } else {
            auto recorder = std::make_unique<MacVoiceNoteRecorder>(file, live.dependencies);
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
