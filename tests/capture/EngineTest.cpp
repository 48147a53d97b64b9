/*
 * Runs the meeting and voice-note engines through start, pause, device loss, sleep and stop, on
 * scripted streams, an in-memory file and clocks the tests move. Each test hands the fixture's
 * dependencies to an engine, acts through the fixture, then reads the engine's state, the stream's
 * log or the file. On losing a microphone the meeting engine opens a new stream while the
 * voice-note engine moves the one it has, so one is checked by stream count and the other by
 * moves. The fixture is declared before the engine because the dependencies point into it and must
 * outlive the engine.
 */
#include "EngineFixture.h"
#include "RunSync.h"

#include "capture/CaptureStartError.h"
#include "capture/MeetingRecorder.h"
#include "capture/VoiceNoteRecorder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Lets queued work on this thread run. A handler in one pass can post more work for the next,
// hence several passes. The number is fixed and nothing is waited for, so results from the worker
// thread need waitUntil() instead.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The fixture's makeWriter ignores its argument and writes to memory, so this path selects no
// output file.
const QString path = QStringLiteral("/unused.m4a");

} // namespace

// --- Meeting engine ---

TEST(MeetingRecorderTest, StartFailsWithoutAnOutputOrAMicrophone) {
    struct Case {
        bool output;
        bool microphones;
        int code;
        QString text;
    };
    for (const Case &c :
         {Case{false, true, 1, QStringLiteral("No audio output is available for system audio capture.")},
          Case{true, false, 2, QStringLiteral("Connect a microphone before recording a meeting.")}}) {
        EngineFixture f;
        f.devices.setHasOutput(c.output);
        if (!c.microphones) {
            f.devices.setInputs({});
        }
        MeetingRecorder engine(path, f.dependencies());
        // A refused start arrives as an exception that runSync passes on. FAIL() returns from the
        // whole test, so if one case does start, the cases after it do not run.
        try {
            runSync(engine.start());
            FAIL() << "started";
        } catch (const CaptureStartError &error) {
            EXPECT_EQ(error.domain(), QStringLiteral("Corvane.Meeting"));
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.localizedDescription(), c.text);
        }
        // stop() is called although start() threw, so it has to cope with an engine that never got
        // a stream running.
        engine.stop();
    }
}

TEST(MeetingRecorderTest, StartsOnThePreferredMicrophoneWithSystemAudio) {
    EngineFixture f;
    MeetingRecorder engine(path, f.dependencies());
    runSync(engine.start());
    ASSERT_EQ(f.streams.size(), 1u);
    ASSERT_EQ(f.lastStream()->starts.size(), 1u);
    EXPECT_TRUE(f.lastStream()->starts[0].systemAudio);
    EXPECT_EQ(f.lastStream()->starts[0].microphoneId, "builtin");
    // The meeting engine asks for a stream that fails when its microphone goes, and then replaces
    // that stream. The voice-note engine passes false here and keeps its stream.
    EXPECT_TRUE(f.lastStream()->starts[0].failWhenMicrophoneGoes);
    EXPECT_EQ(engine.microphoneName(), QStringLiteral("Built-in Microphone"));
    EXPECT_FALSE(engine.isRecording()); // start opens no segment
    EXPECT_TRUE(engine.record());
    EXPECT_TRUE(engine.isRecording());
    // No chunk has been delivered yet, so the meter reads its floor.
    EXPECT_FLOAT_EQ(engine.averagePower(0), -100.0f);
    engine.stop();
    // stop() can return before the file is complete, so the flag is polled rather than read once.
    EXPECT_TRUE(waitUntil([&] { return f.fileFinished(); })) << "completed off the main thread";
    EXPECT_TRUE(f.lastStream()->stopped);
}

TEST(MeetingRecorderTest, UnpluggedMicrophoneRestartsOnAnotherWhileRecordingOrPaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        EngineFixture f;
        MeetingRecorder engine(path, f.dependencies());
        runSync(engine.start());
        ASSERT_TRUE(engine.record());
        // A chunk is stamped 0.1 s before hostNow. Moving the clock first puts this one at 5000.9,
        // well after the recording began at 5000.0.
        f.hostNow += 1.0;
        f.microphoneChunk();
        if (paused) {
            engine.pause();
        }
        // The unplugged device is both the one in use and the default, so the engine has to fall
        // back to the remaining input.
        f.devices.unplug(QStringLiteral("builtin"));
        settle();
        ASSERT_EQ(f.streams.size(), 2u);
        EXPECT_TRUE(f.streams[0]->stopped);
        EXPECT_EQ(f.streams[1]->starts.at(0).microphoneId, "usb");
        EXPECT_EQ(engine.microphoneName(), QStringLiteral("USB Mic"));
        ASSERT_TRUE(engine.notice());
        EXPECT_EQ(engine.notice()->message,
                  QStringLiteral("Built-in Microphone disconnected. Now recording from USB Mic."));
        // A restart keeps the state it found: an open recording carries on, and a paused one stays
        // paused until record() is called on the new stream.
        EXPECT_EQ(engine.isRecording(), !paused);
        EXPECT_FALSE(engine.failure());
        if (paused) {
            EXPECT_TRUE(engine.record());
            EXPECT_TRUE(engine.isRecording());
        }
        engine.stop();
    }
}

TEST(MeetingRecorderTest, CaptureStoppingByItselfRestartsOnTheSameMicrophone) {
    EngineFixture f;
    MeetingRecorder engine(path, f.dependencies());
    runSync(engine.start());
    ASSERT_TRUE(engine.record());
    // The stream ends while builtin is still connected, so the same microphone is chosen again and
    // the notice speaks of an interruption, not a disconnection.
    f.lastStream()->endByItself("server hiccup");
    settle();
    ASSERT_EQ(f.streams.size(), 2u);
    EXPECT_EQ(f.streams[1]->starts.at(0).microphoneId, "builtin");
    ASSERT_TRUE(engine.notice());
    EXPECT_EQ(engine.notice()->message,
              QStringLiteral("Audio capture was interrupted. Now recording from Built-in Microphone."));
    EXPECT_TRUE(engine.isRecording());

    // A late report about the replaced stream changes nothing.
    const auto notice = engine.notice();
    engine.streamStopped(1);
    settle();
    EXPECT_EQ(f.streams.size(), 2u);
    EXPECT_EQ(engine.notice(), notice);
    engine.stop();
}

TEST(MeetingRecorderTest, MoreThanThreeRestartsWithin120SecondsFail) {
    struct Case {
        int spacingSeconds;
        bool fails;
    };
    // Four stops come one spacing apart, so the first and the fourth are three spacings apart. At
    // 39 s that is 117 s, inside the 120 s window, and the fourth stop is one too many. At 41 s it
    // is 123 s, so the first restart no longer counts and the fourth is allowed.
    for (const Case c : {Case{10, true}, Case{39, true}, Case{41, false}, Case{121, false}}) {
        SCOPED_TRACE(c.spacingSeconds);
        EngineFixture f;
        MeetingRecorder engine(path, f.dependencies());
        runSync(engine.start());
        ASSERT_TRUE(engine.record());
        for (int i = 0; i < 4; ++i) {
            // The restart window follows this clock. The host clock moves only 0.05 s a round in
            // every case, yet the outcome changes with the spacing.
            f.clock.advance(std::chrono::seconds(c.spacingSeconds));
            f.hostNow += 0.05;
            f.microphoneChunk();
            f.lastStream()->endByItself("again");
            settle();
        }
        EXPECT_EQ(engine.failure().has_value(), c.fails);
        if (c.fails) {
            EXPECT_EQ(*engine.failure(),
                      QStringLiteral("Recording stopped because the audio input kept changing. "
                                     "Save the audio captured so far."));
            EXPECT_EQ(f.streams.size(), 4u); // three restarts, then the failure
        } else {
            // The first stream plus four restarts.
            EXPECT_EQ(f.streams.size(), 5u);
        }
        engine.stop();
    }
}

TEST(MeetingRecorderTest, RestartProblemsBecomeTheFailureText) {
    struct Case {
        const char *name;
        bool unplugBoth;
        bool lostByUnplug;
        bool restartFails;
        QString failure;
    };
    const std::vector<Case> cases = {
        {"only microphone unplugged", true, true, false,
         QStringLiteral(
             "Built-in Microphone disconnected. Connect a microphone, then save the audio captured so far.")},
        {"restart after unplug fails", false, true, true,
         QStringLiteral(
             "Built-in Microphone disconnected, and recording couldn’t continue with USB Mic. Save the "
             "audio captured so far.")},
        {"restart after interruption fails", false, false, true,
         QStringLiteral(
             "Audio capture was interrupted, and recording couldn’t continue with Built-in Microphone. "
             "Save the audio captured so far.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        MeetingRecorder engine(path, f.dependencies());
        runSync(engine.start());
        ASSERT_TRUE(engine.record());
        // Set only after the first start has succeeded. The fixture copies this value into a
        // stream when it is made, so the refusal hits the restart and not the stream already
        // running.
        f.nextStartError = c.restartFails ? std::optional<QString>(QStringLiteral("refused")) : std::nullopt;
        // Removes the USB microphone while builtin is still in use. The unplug below then leaves
        // nothing to switch to, and the text must ask for a microphone instead of naming one that
        // failed.
        if (c.unplugBoth) {
            f.devices.setInputs({{QStringLiteral("builtin"), QStringLiteral("Built-in Microphone"), true}});
        }
        if (c.lostByUnplug) {
            f.devices.unplug(QStringLiteral("builtin"));
        } else {
            f.lastStream()->endByItself("gone");
        }
        settle();
        EXPECT_EQ(engine.failure(), c.failure);
        EXPECT_FALSE(engine.isRecording());
        // A failure is final for the engine: record() refuses from then on, and only stopping and
        // saving are left.
        EXPECT_FALSE(engine.record());
        engine.stop();
    }
}

TEST(MeetingRecorderTest, StopDuringARestartStopsTheNewStreamAndOpensNoSegment) {
    EngineFixture f;
    MeetingRecorder engine(path, f.dependencies());
    runSync(engine.start());
    ASSERT_TRUE(engine.record());
    // The fixture reads this flag when it makes a stream, so the first stream is unaffected and
    // the replacement hangs in its start until releaseStart() is called.
    f.holdNextStart = true;
    f.devices.unplug(QStringLiteral("builtin"));
    settle();
    ASSERT_EQ(f.streams.size(), 2u);
    EXPECT_TRUE(engine.isSwitching());
    // The order matters: stop() arrives while the new stream's start is still pending, and the
    // start completes only afterwards. The engine must notice then that it was stopped, or the new
    // stream would keep capturing with nobody left to end it.
    engine.stop();
    f.streams[1]->releaseStart();
    settle();
    EXPECT_TRUE(f.streams[1]->stopped);
    EXPECT_FALSE(engine.isRecording());
    // The notice belongs to a completed switch, and this one was cut short.
    EXPECT_FALSE(engine.notice());
    EXPECT_TRUE(waitUntil([&] { return f.fileFinished(); })) << "completed off the main thread";
}

TEST(MeetingRecorderTest, SleepEndsTheRecordingWithTheSleepText) {
    EngineFixture f;
    MeetingRecorder engine(path, f.dependencies());
    runSync(engine.start());
    ASSERT_TRUE(engine.record());
    f.sleep.announce();
    // Read with no settle() in between, so the failure has to be set while the announcement is
    // being delivered.
    EXPECT_EQ(engine.failure(),
              QStringLiteral("Recording stopped because this computer went to sleep. The captured "
                             "audio is available to save."));
    EXPECT_FALSE(engine.record());
    engine.stop();
}

TEST(MeetingRecorderTest, SystemAudioWithNoOutputLeftFailsWithItsText) {
    EngineFixture f;
    MeetingRecorder engine(path, f.dependencies());
    runSync(engine.start());
    ASSERT_TRUE(engine.record());
    f.lastStream()->loseSystemAudio();
    EXPECT_EQ(engine.failure(),
              QStringLiteral("System audio can’t be recorded any more because no audio output is left. "
                             "Save the audio captured so far."));
    EXPECT_FALSE(engine.isRecording());
    // Gives a wrongly queued restart the chance to run; without this the stream count below would
    // pass too early.
    settle();
    EXPECT_EQ(f.streams.size(), 1u); // not a restart
    engine.stop();
}

// --- Both engines ---

// A capture that takes 1.9 s to deliver its first buffer adds no silence in
// front: the file begins with that buffer, and the clock the user sees stands
// at zero until it arrives.
TEST(SinkEngineTest, TheRecordingStartsWithTheFirstDeliveredBuffer) {
    for (const bool meeting : {true, false}) {
        SCOPED_TRACE(meeting ? "meeting" : "voice note");
        EngineFixture f;
        std::unique_ptr<RecordingEngine> engine;
        // The engines get ready differently: the meeting's start() is waited for and opens its
        // stream at once, while configure() only prepares the voice note and its stream opens
        // after record(). That is why settle() follows record() below.
        if (meeting) {
            auto recorder = std::make_unique<MeetingRecorder>(path, f.dependencies());
            runSync(recorder->start());
            engine = std::move(recorder);
        } else {
            auto recorder = std::make_unique<VoiceNoteRecorder>(path, f.dependencies());
            recorder->configure();
            engine = std::move(recorder);
        }
        ASSERT_TRUE(engine->record());
        settle();
        f.hostNow += 1.9;
        EXPECT_DOUBLE_EQ(engine->currentTime(), 0.0);
        EXPECT_TRUE(engine->isRecording());
        f.microphoneChunk(1.0f); // captured from 1.8 s to 1.9 s
        f.hostNow += 0.1;
        // The chunk began at 5001.8 and the host clock now reads 5002.0, so 0.2 s have been
        // recorded. Counting from record() at 5000.0 would give 2.0.
        EXPECT_NEAR(engine->currentTime(), 0.2, 1e-6);
        engine->stop();
        ASSERT_TRUE(waitUntil([&] { return f.fileFinished(); })) << "the rest is written off the main thread";
        const auto samples = f.file->copySamples();
        // The 0.2 s come to 9600 samples at 4800 per 0.1 s: the first half is the chunk, the
        // second is silence filled in up to the stop. One sample of rounding is allowed.
        ASSERT_NEAR(double(samples.size()), 9600.0, 1.0);
        // The meeting file carries the microphone at half its level, the voice note at full level.
        const float level = meeting ? 0.5f : 1.0f;
        EXPECT_FLOAT_EQ(samples[0], level);
        EXPECT_FLOAT_EQ(samples[4799], level);
        EXPECT_FLOAT_EQ(samples[4800], 0.0f);
    }
}

// --- Voice-note engine ---

TEST(VoiceNoteRecorderTest, ConfigureNeedsAMicrophone) {
    EngineFixture f;
    f.devices.setInputs({});
    VoiceNoteRecorder engine(path, f.dependencies());
    try {
        engine.configure();
        FAIL() << "configured";
    } catch (const CaptureStartError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("Corvane.VoiceNote"));
        // Codes are numbered within their domain: 1 means a missing microphone here but a missing
        // output in the meeting engine, so a caller has to look at both.
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Connect a microphone before recording."));
    }
    engine.stop();
}

TEST(VoiceNoteRecorderTest, RecordStartsOnceAndPauseKeepsTheMicrophoneOpen) {
    EngineFixture f;
    VoiceNoteRecorder engine(path, f.dependencies());
    engine.configure();
    EXPECT_EQ(engine.microphoneName(), QStringLiteral("Built-in Microphone"));
    // configure() settles on a microphone without starting a capture; the first record() does
    // that.
    EXPECT_FALSE(engine.isRunning());
    EXPECT_TRUE(engine.record());
    EXPECT_TRUE(engine.record()); // a second record keeps the segment
    settle();
    ASSERT_EQ(f.streams.size(), 1u);
    ASSERT_EQ(f.lastStream()->starts.size(), 1u);
    EXPECT_FALSE(f.lastStream()->starts[0].systemAudio);
    EXPECT_FALSE(f.lastStream()->starts[0].failWhenMicrophoneGoes);
    f.hostNow += 1.0;
    f.microphoneChunk(1.0f);
    engine.pause();
    EXPECT_FALSE(engine.isRecording());
    // Because the stream keeps running through the pause, the next record() needs no second start,
    // and the start count stays at 1.
    EXPECT_TRUE(f.lastStream()->running);
    EXPECT_TRUE(engine.record());
    EXPECT_EQ(f.lastStream()->starts.size(), 1u);
    EXPECT_FLOAT_EQ(engine.averagePower(0), 0.0f); // full scale at gain 1
    engine.stop();
    EXPECT_TRUE(f.lastStream()->stopped);
}

TEST(VoiceNoteRecorderTest, UnpluggedMicrophoneIsSwappedInPlaceAndTheGapIsSilence) {
    EngineFixture f;
    VoiceNoteRecorder engine(path, f.dependencies());
    engine.configure();
    ASSERT_TRUE(engine.record());
    settle();
    f.hostNow += 1.0;
    f.microphoneChunk(0.5f);
    f.devices.unplug(QStringLiteral("builtin"));
    settle();
    // The same stream is told to move to the other source, so its log has one move.
    EXPECT_EQ(f.lastStream()->moves, (std::vector<std::string>{"usb"}));
    EXPECT_EQ(engine.microphoneName(), QStringLiteral("USB Mic"));
    ASSERT_TRUE(engine.notice());
    EXPECT_EQ(engine.notice()->message,
              QStringLiteral("Built-in Microphone disconnected. Now recording from USB Mic."));
    EXPECT_TRUE(engine.isRecording()); // the segment stayed open
    f.hostNow += 2.0;
    f.microphoneChunk(0.5f);
    engine.stop();
    ASSERT_TRUE(waitUntil([&] { return f.fileFinished(); })) << "the rest is written off the main thread";
    // The file starts with the first chunk (0.1 s before the switch) and the
    // second lands 2 s after it: the gap between is silence.
    const auto samples = f.file->copySamples();
    // The first chunk covers 5000.9 to 5001.0 and the second 5002.9 to 5003.0. The file therefore
    // spans 2.1 s, or 100800 samples, and the second chunk begins at sample 96000. The samples
    // read near the chunk edges keep 100 samples away from them, so a small rounding shift does
    // not matter.
    ASSERT_NEAR(double(samples.size()), 100800.0, 1.0);
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
    EXPECT_FLOAT_EQ(samples[4700], 0.5f);
    EXPECT_FLOAT_EQ(samples[48000], 0.0f); // the switch gap
    EXPECT_FLOAT_EQ(samples[96100], 0.5f);
    EXPECT_FLOAT_EQ(samples[100700], 0.5f);
}

TEST(VoiceNoteRecorderTest, LosingTheOnlyMicrophoneOrFailingToMoveFails) {
    struct Case {
        bool another;
        QString failure;
    };
    for (const Case &c :
         {Case{false,
               QStringLiteral("Built-in Microphone disconnected. Connect a microphone, then save the audio "
                              "captured so far.")},
          Case{true, QStringLiteral(
                         "Built-in Microphone disconnected, and recording couldn’t continue with USB Mic. "
                         "Save the audio captured so far.")}}) {
        EngineFixture f;
        if (!c.another) {
            f.devices.setInputs({{QStringLiteral("builtin"), QStringLiteral("Built-in Microphone"), true}});
        }
        VoiceNoteRecorder engine(path, f.dependencies());
        engine.configure();
        ASSERT_TRUE(engine.record());
        settle();
        // Makes the stream refuse a move. It decides the outcome where the USB microphone is left
        // to move to; with builtin alone the engine fails for want of another device.
        f.lastStream()->moveError = QStringLiteral("no such source");
        f.devices.unplug(QStringLiteral("builtin"));
        settle();
        EXPECT_EQ(engine.failure(), c.failure);
        EXPECT_FALSE(engine.record()); // after a failure, even though the capture runs
        engine.stop();
    }
}
