/*
 * Takes MicrophoneRecorder through its phases against the fixture's fakes, then tests
 * UserNotification and AudioRecorder on in-memory back ends. The usual path is to run start() to
 * its end with runSync, change the shared engine or player state, tick the manual clock and check
 * what the recorder made of it. Tests of an overtaken start keep the task instead, act while it
 * waits, advance the clock and only then finish it. The AudioRecorder test uses no manual clock;
 * it polls with waitUntil for the stream to start and for the error report.
 */
#include "RecorderFixture.h"
#include "RunSync.h"

#include "capture/AudioRecorder.h"
#include "capture/MeetingConsentQuestion.h"
#include "capture/UserNotification.h"
#include "platform/audio/MemoryAudioWriter.h"
#include "platform/audio/MemoryCaptureStream.h"
#include "platform/notifications/MemoryNotificationCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace recorder_test;
using namespace std::chrono_literals;
using Phase = MicrophoneRecorder::Phase;

namespace {

// The fixture is a base class so that it is built before the recorder and destroyed after it; the
// recorder's callbacks point into it.
struct Recorder : RecorderFixture {
    Recorder() : recorder(collaborators()) {}

    // A failed ASSERT here leaves only this helper, not the test that called it.
    void startRecording(RecordingMode mode = RecordingMode::VoiceNote) {
        recorder.selectMode(mode);
        runSync(recorder.start());
        ASSERT_EQ(recorder.phase(), Phase::Recording);
    }

    MicrophoneRecorder recorder;
};

// Ends with a space because the engine's own reason is added after it. The voice text below stands
// alone, so a voice failure does not show its reason.
const QString meetingStartText = QStringLiteral(
    "Meeting recording couldn’t start. Corvane needs your desktop’s sound server to hear other apps (audio "
    "only). Check your desktop’s sound settings, then try again. ");
const QString voiceStartText =
    QStringLiteral("Recording couldn’t start. Check your microphone and try again.");

} // namespace

// Runs start() once per row and checks the phase, message, events and files together, so an
// outcome can't be right in one and wrong in another.
TEST(MicrophoneRecorder, StartOutcomes) {
    struct Case {
        const char *name;
        RecordingMode mode;
        bool confirmed;
        std::optional<bool> granted;
        bool engineFails;
        bool recordAnswer;
        Phase phase;
        QString error;
        QStringList events;
        // Also stands for a recording under way: the rows that keep the file are the ones that end
        // in Recording.
        bool fileKept;
    };
    const QString permission =
        QStringLiteral("Allow Corvane to use your microphone in your desktop’s privacy or sound settings.");
    // clang-format off
    const Case cases[] = {
        // name, mode, confirmed, granted, engine fails, record answer, phase, error, events, file kept
        {"voice note records", RecordingMode::VoiceNote, true, true, false, true, Phase::Recording, {}, {"recording_started"}, true},
        {"meeting records", RecordingMode::Meeting, true, true, false, true, Phase::Recording, {}, {"recording_started"}, true},
        {"meeting question declined", RecordingMode::Meeting, false, true, false, true, Phase::Ready, {}, {}, false},
        {"permission refused", RecordingMode::VoiceNote, true, false, false, true, Phase::Ready, permission, {"mic_permission_denied"}, false},
        {"permission check fails", RecordingMode::VoiceNote, true, std::nullopt, false, true, Phase::Ready, permission, {"mic_permission_denied"}, false},
        {"voice engine fails", RecordingMode::VoiceNote, true, true, true, true, Phase::Ready, voiceStartText, {}, false},
        {"meeting engine fails", RecordingMode::Meeting, true, true, true, true, Phase::Ready, meetingStartText + QStringLiteral("No output to capture."), {}, false},
        {"record refused", RecordingMode::VoiceNote, true, true, false, false, Phase::Ready, voiceStartText, {}, false},
        {"meeting record refused", RecordingMode::Meeting, true, true, false, false, Phase::Ready, meetingStartText + QStringLiteral("The file couldn’t be saved."), {}, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, so counts, paths and the temporary folder start empty.
        RecorderFixture f;
        f.meetingConfirmed = c.confirmed;
        f.permissionGranted = c.granted;
        f.engineFails = c.engineFails;
        auto collaborators = f.collaborators();
        // The engine's state doesn't exist until the factory runs, so the refusal can't be set up
        // front. The wrapped factory sets it after the engine is made and before the recorder
        // calls record().
        if (!c.recordAnswer) {
            // Copied out first, because the member is about to be replaced; calling it through the
            // member would make the new lambda call itself.
            auto makeRecorder = collaborators.makeRecorder;
            collaborators.makeRecorder = [&f, makeRecorder](const QString &path) {
                auto engine = makeRecorder(path);
                f.engine()->recordAnswer = false;
                return engine;
            };
            auto makeMeeting = collaborators.makeMeetingRecorder;
            collaborators.makeMeetingRecorder = [&f, makeMeeting](QString path) {
                // The call adds the state before it returns the task, so engine() already means
                // this engine.
                auto task = makeMeeting(path);
                f.engine()->recordAnswer = false;
                return task;
            };
        }
        MicrophoneRecorder recorder(collaborators);
        recorder.selectMode(c.mode);
        runSync(recorder.start());

        EXPECT_EQ(recorder.phase(), c.phase);
        EXPECT_EQ(recorder.errorText(), c.error);
        QStringList expected = c.events;
        if (expected == QStringList{"recording_started"}) {
            // Must stop the test on failure, as the next line reads the first call. It also shows
            // that a start sends nothing besides this event.
            ASSERT_EQ(f.analyticsClient->calls.size(), 1);
            EXPECT_EQ(f.analyticsClient->calls[0].properties->value("source").toString(),
                      RecordingModes::analyticsSource(c.mode));
        }
        EXPECT_EQ(f.events(), expected);
        // Every meeting row gets as far as the question, and no voice row asks it.
        EXPECT_EQ(f.meetingQuestions, c.mode == RecordingMode::Meeting ? 1 : 0);
        EXPECT_EQ(recorder.hasRecording(), c.fileKept);
        // Empty when the start ended before an engine was asked for. In the failing meeting rows
        // the file was really created, so its absence shows that the recorder deleted it.
        for (const QString &path : f.madePaths) {
            EXPECT_EQ(QFile::exists(path), c.fileKept) << path.toStdString();
            EXPECT_TRUE(QUrl::fromLocalFile(path).fileName().startsWith(RecordingModes::rawValue(c.mode) +
                                                                        QLatin1Char(' ')));
        }
        // An engine that refuses to record must still be stopped, and only once.
        if (!c.recordAnswer) {
            EXPECT_EQ(f.engine()->stops, 1);
        }
        if (c.fileKept) {
            EXPECT_EQ(recorder.microphoneName(), std::optional<QString>(QStringLiteral("USB Mic")));
            // The window starts out full of zeros, so its size is 70 before the first sample as
            // well as after.
            EXPECT_EQ(recorder.levels(), QList<float>(70, 0.0f));
            EXPECT_TRUE(recorder.isSampling());
        }
    }
}

TEST(MicrophoneRecorder, AStartOvertakenByADiscardOnlyUndoesWhatItMade) {
    // The permission answer comes after a discard: nothing changes.
    {
        RecorderFixture f;
        f.permissionDelay = 500ms;
        MicrophoneRecorder recorder(f.collaborators());
        // The task runs up to its first real wait as soon as it is called, so the phase has
        // changed before anything awaits it.
        auto start = recorder.start();
        EXPECT_EQ(recorder.phase(), Phase::RequestingPermission);
        recorder.discard();
        // The answer that arrives now is a grant. The start must notice that it was discarded and
        // not go on to make an engine.
        f.clock.advance(500ms);
        runSync(std::move(start));
        EXPECT_EQ(recorder.phase(), Phase::Ready);
        EXPECT_TRUE(f.madePaths.empty());
        EXPECT_TRUE(f.events().isEmpty());
    }
    // The meeting engine arrives after an interruption: it is stopped and its file deleted.
    {
        RecorderFixture f;
        f.meetingEngineDelay = 2s;
        MicrophoneRecorder recorder(f.collaborators());
        recorder.selectMode(RecordingMode::Meeting);
        auto start = recorder.start();
        // Question and permission have no delay here, so the start has already reached the engine
        // factory and only the engine is outstanding.
        ASSERT_EQ(f.madePaths.size(), 1u);
        EXPECT_TRUE(QFile::exists(f.madePaths[0]));
        recorder.interrupt();
        EXPECT_EQ(recorder.phase(), Phase::Ready);
        f.clock.advance(2s);
        runSync(std::move(start));
        EXPECT_EQ(recorder.phase(), Phase::Ready);
        // The late engine is stopped without ever having been told to record.
        EXPECT_EQ(f.engine()->stops, 1);
        EXPECT_EQ(f.engine()->records, 0);
        EXPECT_FALSE(QFile::exists(f.madePaths[0]));
        EXPECT_FALSE(recorder.hasRecording());
        EXPECT_FALSE(recorder.error());
    }
    // Starting while not ready changes nothing.
    {
        Recorder r;
        r.startRecording();
        // The second start must leave the running engine alone: a single engine shows that no
        // other was made.
        runSync(r.recorder.start());
        EXPECT_EQ(r.engines.size(), 1u);
        EXPECT_EQ(r.recorder.phase(), Phase::Recording);
    }
}

TEST(MicrophoneRecorder, LevelsAreSampledEveryEightyMillisecondsIntoAWindowOfSeventy) {
    Recorder r;
    r.startRecording();
    // The expected level is 10^(power / 40): -40 gives 0.1, -20 gives 10^-0.5 = 0.316228 and -160
    // gives 0.0001. At +6 the formula passes 1, so the level is held at 1. NaN and minus infinity
    // must give 0 and not spread into the window.
    const struct {
        float power;
        float level;
    } powers[] = {{-40.0f, 0.1f},
                  {-20.0f, 0.316228f},
                  {-160.0f, 0.0001f},
                  {0.0f, 1.0f},
                  {6.0f, 1.0f},
                  {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                  {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto &p : powers) {
        r.engine()->power = p.power;
        // The duration comes from the engine's time, not from the clock, so the test moves both.
        r.engine()->time += 0.08;
        r.tick();
        ASSERT_EQ(r.recorder.levels().size(), 70);
        EXPECT_NEAR(r.recorder.levels().last(), p.level, 1e-5) << p.power;
        EXPECT_DOUBLE_EQ(r.recorder.duration(), r.engine()->time);
    }
    // One meter update for each of the seven powers; the start itself takes none.
    EXPECT_EQ(r.engine()->meterUpdates, 7);
    // Nothing is sampled between two ticks, and only one sleep is ever pending.
    r.clock.advance(79ms);
    // 79 ms is one short of the 80 ms interval.
    EXPECT_EQ(r.engine()->meterUpdates, 7);
    EXPECT_EQ(r.clock.pendingSleeps(), 1);
    // The zero-length sleep is the fixture's immediate permission answer and has nothing to do
    // with sampling.
    for (const auto interval : r.clock.requestedSleeps()) {
        if (interval.count() != 0) {
            EXPECT_EQ(interval, 80ms);
        }
    }
    // A full window keeps the newest 70 values, oldest dropped.
    r.engine()->power = -40.0f;
    // Eighty ticks exceed the window's 70 places, so the zeros and the levels from the table above
    // have all been pushed out.
    r.tick(80);
    EXPECT_EQ(r.recorder.levels(), QList<float>(70, r.recorder.levels().last()));
}

TEST(MicrophoneRecorder, PauseResumeAndStop) {
    Recorder r;
    r.startRecording();
    r.engine()->time = 4.0;
    // No tick has passed since the time was set to 4.0, so pause() must read the engine's time
    // itself.
    r.recorder.pause();
    EXPECT_EQ(r.recorder.phase(), Phase::Paused);
    EXPECT_DOUBLE_EQ(r.recorder.duration(), 4.0);
    EXPECT_EQ(r.engine()->pauses, 1);

    // A refused resume stays in Paused, where the audio can still be finished. The next successful
    // one clears the message.
    r.engine()->recordAnswer = false;
    r.recorder.resume();
    EXPECT_EQ(r.recorder.phase(), Phase::Paused);
    EXPECT_EQ(r.recorder.errorText(),
              QStringLiteral("Couldn’t resume recording. Finish to save the audio captured so far."));
    r.engine()->recordAnswer = true;
    r.recorder.resume();
    EXPECT_EQ(r.recorder.phase(), Phase::Recording);
    EXPECT_FALSE(r.recorder.error());

    // Stopping right after a pause keeps the larger duration; review shows the file's length.
    r.recorder.pause();
    r.engine()->time = 3.0;
    // The engine now reports 3.0, below the 4.0 noted at the pause. The completed event must carry
    // max(4.0, 3.0) = 4.0, while duration() moves on to the player's 12.5.
    r.recorder.stop();
    EXPECT_EQ(r.recorder.phase(), Phase::Review);
    EXPECT_EQ(r.engine()->stops, 1);
    EXPECT_DOUBLE_EQ(r.recorder.duration(), 12.5);
    EXPECT_FALSE(r.recorder.isSampling());
    const auto completed = r.analyticsClient->calls.last();
    EXPECT_EQ(completed.name, QStringLiteral("recording_completed"));
    EXPECT_DOUBLE_EQ(completed.properties->value("duration_seconds").toDouble(), 4.0);
    // There is one resumed event for two attempts: the refused resume sent none.
    EXPECT_EQ(r.events(), (QStringList{"recording_started", "recording_paused", "recording_resumed",
                                       "recording_paused", "recording_completed"}));
    // Controls that don't fit the phase do nothing.
    r.recorder.pause();
    r.recorder.resume();
    r.recorder.selectMode(RecordingMode::Meeting);
    EXPECT_EQ(r.recorder.phase(), Phase::Review);
    EXPECT_EQ(r.recorder.mode(), RecordingMode::VoiceNote);
}

TEST(MicrophoneRecorder, ReviewPlayerProblemsAndEngineFailuresBecomeMessages) {
    // No player: playback unavailable.
    {
        Recorder r;
        // The player is made when the recording stops, so the flag only has to be set before then.
        r.playerFails = true;
        r.startRecording();
        r.recorder.stop();
        EXPECT_FALSE(r.recorder.hasPlayer());
        EXPECT_EQ(r.recorder.errorText(),
                  QStringLiteral(
                      "Playback is unavailable. You can still export or try saving the captured audio."));
        // The engine's own failure wins over the playback message.
        Recorder other;
        other.playerFails = true;
        other.startRecording();
        // Both problems are present at once here, so the message shows which one takes precedence.
        other.engine()->failure = QStringLiteral("Disk full.");
        other.recorder.stop();
        EXPECT_EQ(other.recorder.errorText(), QStringLiteral("Disk full."));
    }
    // The engine stops by itself, with and without its own text, while recording or paused.
    struct Case {
        const char *name;
        bool paused;
        std::optional<QString> failure;
        QString message;
    };
    const QString interrupted =
        QStringLiteral("Recording was interrupted. Review or export the audio captured so far.");
    for (const Case &c : {Case{"recording, text", false, QStringLiteral("The microphone went away."),
                               QStringLiteral("The microphone went away.")},
                          Case{"recording, no text", false, std::nullopt, interrupted},
                          Case{"paused, text", true, QStringLiteral("Sleep."), QStringLiteral("Sleep.")}}) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.startRecording();
        if (c.paused) {
            r.recorder.pause();
        }
        // Clears the flag behind the recorder's back, as an engine that stopped by itself would.
        // When paused it is already false, so there the failure text is the only sign.
        r.engine()->recording = false;
        r.engine()->failure = c.failure;
        // The recorder polls its engine, so it finds out at the next tick.
        r.tick();
        EXPECT_EQ(r.recorder.phase(), Phase::Review);
        EXPECT_EQ(r.recorder.errorText(), c.message);
        ASSERT_EQ(r.alerts.size(), 1u);
        EXPECT_EQ(r.alerts[0], std::make_pair(QStringLiteral("Recording stopped"), c.message));
    }
    // Paused without a failure: nothing happens at a tick.
    Recorder r;
    r.startRecording();
    r.recorder.pause();
    // A paused engine also reports that it isn't recording. Without a failure text that must not
    // pass for an interruption.
    r.tick(5);
    EXPECT_EQ(r.recorder.phase(), Phase::Paused);
    // An encoding error from the engine in use ends the recording; one from another engine does not.
    FakeEngine stranger(std::make_shared<EngineState>());
    r.recorder.engineEncodeErrorOccurred(&stranger);
    // Lets any queued handling of the error run, so that a wrongly accepted one would show in the
    // phase.
    QCoreApplication::processEvents();
    EXPECT_EQ(r.recorder.phase(), Phase::Paused);
}

TEST(MicrophoneRecorder, DurationLimit) {
    struct Case {
        const char *name;
        std::optional<double> limit;
        bool paused;
        bool custom;
        Phase phase;
    };
    for (const Case &c : {Case{"reached", 60.0, false, false, Phase::Review},
                          Case{"none", std::nullopt, false, false, Phase::Recording},
                          Case{"not checked while paused", 60.0, true, false, Phase::Paused},
                          Case{"dictation's own handling", 60.0, false, true, Phase::Review}}) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.limit = c.limit;
        int customCalls = 0;
        if (c.custom) {
            // A handler set here replaces the message and the alert but not the stop: the phase
            // still becomes Review.
            r.recorder.onDurationLimit = [&] {
                ++customCalls;
            };
        }
        r.startRecording();
        // 59.9 is under the limit of 60 and must keep recording; exactly 60.0 below already counts
        // as reached.
        r.engine()->time = 59.9;
        r.tick();
        ASSERT_EQ(r.recorder.phase(), Phase::Recording);
        if (c.paused) {
            r.recorder.pause();
        }
        r.engine()->time = 60.0;
        r.tick();
        EXPECT_EQ(r.recorder.phase(), c.phase);
        // Only the plain case that reached its limit shows the text and raises an alert.
        const bool defaultHandling = c.phase == Phase::Review && !c.custom;
        EXPECT_EQ(customCalls, c.custom ? 1 : 0);
        EXPECT_EQ(r.recorder.errorText(),
                  defaultHandling ? QStringLiteral("The recording duration limit was reached. Your audio is "
                                                   "ready to save.")
                                  : QString());
        EXPECT_EQ(r.alerts.size(), defaultHandling ? 1u : 0u);
    }
}

TEST(MicrophoneRecorder, EachNewEngineNoticeIsShownOnce) {
    Recorder r;
    r.startRecording();
    const auto first =
        RecordingNotice::make(QStringLiteral("USB Mic disconnected. Now recording from Built-in."));
    r.engine()->notice = first;
    r.engine()->microphone = QStringLiteral("Built-in");
    // Three ticks see the same notice, but only the first may raise an alert.
    r.tick(3);
    EXPECT_EQ(r.recorder.noticeText(), first.message);
    EXPECT_EQ(r.recorder.microphoneNameText(), QStringLiteral("Built-in"));
    // Same text, but newly made, so it counts as another notice. Telling them apart by message
    // would lose a second disconnection; the expected total is two alerts.
    r.engine()->notice = RecordingNotice::make(first.message);
    r.tick();
    ASSERT_EQ(r.alerts.size(), 2u);
    EXPECT_EQ(r.alerts[0], std::make_pair(QStringLiteral("Microphone changed"), first.message));
    EXPECT_EQ(r.events().count(QStringLiteral("microphone_switched")), 2);
}

TEST(MicrophoneRecorder, ReviewPlayback) {
    Recorder r;
    r.startRecording();
    r.recorder.stop();
    ASSERT_TRUE(r.recorder.hasPlayer());

    // 0.04 s before the end plays again from the start.
    r.player->time = 12.46;
    r.recorder.togglePlayback();
    EXPECT_TRUE(r.recorder.isPlaying());
    // The player was at 12.46 of 12.5 s; it is moved back to 0, as playing on from there would end
    // almost at once.
    EXPECT_DOUBLE_EQ(r.player->time, 0.0);
    r.player->time = 3.0;
    r.tick();
    EXPECT_DOUBLE_EQ(r.recorder.playbackTime(), 3.0);
    // Playback that ends by itself.
    r.player->playing = false;
    r.tick();
    EXPECT_FALSE(r.recorder.isPlaying());
    // The fake still stands at 3.0, so the 12.5 is the recorder's own doing: a finished playback
    // shows the full length.
    EXPECT_DOUBLE_EQ(r.recorder.playbackTime(), 12.5);
    EXPECT_FALSE(r.recorder.isSampling());
    // A position mid-way resumes there; a second toggle pauses and keeps it.
    r.player->time = 5.0;
    // What decides between resuming and starting over is the player's position of 5.0, not the
    // 12.5 shown a moment ago.
    r.recorder.togglePlayback();
    EXPECT_DOUBLE_EQ(r.player->time, 5.0);
    r.recorder.togglePlayback();
    EXPECT_FALSE(r.recorder.isPlaying());
    EXPECT_FALSE(r.recorder.isSampling());
    // A player that refuses.
    r.player->playAnswer = false;
    r.recorder.togglePlayback();
    EXPECT_FALSE(r.recorder.isPlaying());
    EXPECT_EQ(r.recorder.errorText(), QStringLiteral("Couldn’t play this recording."));
}

TEST(MicrophoneRecorder, DiscardRemovesEverythingButTheMode) {
    Recorder r;
    r.startRecording(RecordingMode::Meeting);
    // Taken before the discard, which makes the recorder forget its recording.
    const QString file = r.recorder.filePath();
    ASSERT_TRUE(QFile::exists(file));
    // Two samples at the default power put non-zero levels in the window, so the discard has
    // something to clear.
    r.tick(2);
    r.recorder.discard();
    EXPECT_EQ(r.recorder.phase(), Phase::Ready);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(r.recorder.hasRecording());
    EXPECT_FALSE(r.recorder.microphoneName());
    EXPECT_EQ(r.recorder.levels(), QList<float>(70, 0.0f));
    EXPECT_DOUBLE_EQ(r.recorder.duration(), 0.0);
    EXPECT_EQ(r.engine()->stops, 1);
    EXPECT_EQ(r.recorder.mode(), RecordingMode::Meeting);
    EXPECT_FALSE(r.recorder.isSampling());
    // The count must stand still over three more ticks, which proves that the sampling loop has
    // ended and doesn't touch the stopped engine.
    const int updates = r.engine()->meterUpdates;
    r.tick(3);
    EXPECT_EQ(r.engine()->meterUpdates, updates);
}

TEST(MicrophoneRecorder, SourceDescription) {
    Recorder r;
    // Without an engine there is no microphone name yet, so a general word takes its place until
    // the start.
    EXPECT_EQ(r.recorder.sourceDescription(), QStringLiteral("Microphone only"));
    r.recorder.selectMode(RecordingMode::Meeting);
    EXPECT_EQ(r.recorder.sourceDescription(), QStringLiteral("Microphone + all system audio"));
    runSync(r.recorder.start());
    EXPECT_EQ(r.recorder.sourceDescription(), QStringLiteral("USB Mic + all system audio"));
}

TEST(MicrophoneRecorder, TheMeetingQuestionWaitsForTheUsersAnswer) {
    RecorderFixture f;
    auto collaborators = f.collaborators();
    // With no callback the recorder asks through its own MeetingConsentQuestion, and start() waits
    // until that is answered.
    collaborators.confirmMeeting = nullptr;
    MicrophoneRecorder recorder(collaborators);
    MeetingConsentQuestion *question = recorder.meetingConsent();
    recorder.selectMode(RecordingMode::Meeting);
    // The refusal comes first because it leads back to Ready, from where the second pass can
    // start. In the other order the recorder would still be recording.
    for (const bool proceed : {false, true}) {
        auto start = recorder.start();
        ASSERT_TRUE(question->asking());
        EXPECT_EQ(recorder.phase(), Phase::RequestingPermission);
        // Answering lets the waiting start go on, so the task can be finished right after.
        question->answer(proceed);
        runSync(std::move(start));
        EXPECT_FALSE(question->asking());
        EXPECT_EQ(recorder.phase(), proceed ? Phase::Recording : Phase::Ready);
    }
}

TEST(UserNotification, PostsOnlyWithAnInstalledCentre) {
    // The installed centre is shared by the whole program, so the test sets it to none first. The
    // post that follows must be dropped, not kept for later.
    UserNotification::install(nullptr);
    UserNotification::post(QStringLiteral("Recording stopped"), QStringLiteral("Limit reached."));
    MemoryNotificationCenter center;
    UserNotification::install(&center);
    UserNotification::post(QStringLiteral("Recording stopped"), QStringLiteral("Limit reached."));
    UserNotification::post(QStringLiteral("Recording stopped"), QStringLiteral("Limit reached."));
    // Takes the centre out before the local object it points to goes away.
    UserNotification::install(nullptr);
    ASSERT_EQ(center.shown().size(), 2);
    EXPECT_EQ(center.shown()[0].content.title, QStringLiteral("Recording stopped"));
    EXPECT_EQ(center.shown()[0].content.body, QStringLiteral("Limit reached."));
    // Equal texts still get different identifiers, so the second notification doesn't replace the
    // first.
    EXPECT_NE(center.shown()[0].identifier, center.shown()[1].identifier);
    EXPECT_FALSE(QUuid(center.shown()[0].identifier).isNull());
}

TEST(AudioRecorder, WritesOnlyWhileRecordingAndReportsAWriteErrorOnce) {
    // The test keeps these two handles because the stream and the writer go to the engine.
    auto control = std::make_shared<MemoryCaptureStream::Control>();
    auto file = std::make_shared<MemoryAudioWriter::Record>();
    AudioRecorder engine(std::make_shared<MemoryCaptureStream>(control),
                         std::make_unique<MemoryAudioWriter>(file), "mic");
    int errors = 0;
    engine.onEncodeError = [&] {
        ++errors;
    };
    // 4410 frames of two channels make 8820 samples, which is 0.1 s at 44100 frames a second. The
    // chunk only points at this buffer, so it must outlive the deliveries.
    std::vector<float> stereo(2 * 4410, 0.25f);
    CaptureChunk chunk;
    chunk.format = {AudioRecorder::sampleRate, 2};
    chunk.samples = stereo.data();
    chunk.frames = 4410;

    ASSERT_TRUE(engine.record());
    // record() can return before the stream runs, so wait for it before reading its start request
    // or delivering audio.
    ASSERT_TRUE(waitUntil([&] { return control->running; }));
    EXPECT_EQ(control->starts[0].sampleRate, 44100);
    EXPECT_FALSE(control->starts[0].systemAudio);
    EXPECT_EQ(control->starts[0].microphoneId, "mic");
    control->deliver(chunk);
    EXPECT_DOUBLE_EQ(engine.currentTime(), 0.1);
    engine.updateMeters();
    // A constant 0.25 measures 20 * log10(0.25), about -12.04 dB.
    EXPECT_NEAR(engine.averagePower(0), 20 * std::log10(0.25), 1e-4);
    // The two channels are averaged: (0.25 + 0.25) / 2 = 0.25. Adding them would give 0.5, and
    // leaving them interleaved would give 8820 samples.
    EXPECT_EQ(file->copySamples(), std::vector<float>(4410, 0.25f)) << "downmixed to mono";

    engine.pause();
    EXPECT_FALSE(engine.isRecording());
    // Audio that arrives during a pause is dropped, so the time stays at 0.1.
    control->deliver(chunk);
    EXPECT_DOUBLE_EQ(engine.currentTime(), 0.1);

    ASSERT_TRUE(engine.record());
    // From here on writes fail. Two chunks are delivered, so a report for each failure would make
    // the count two.
    file->failWrites = "disk full";
    control->deliver(chunk);
    control->deliver(chunk);
    EXPECT_TRUE(waitUntil([&] { return errors == 1; }));
    // Gives a second report the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, 1);
    // After a write error the engine refuses to go on recording.
    EXPECT_FALSE(engine.record());
    engine.stop();
    // Stopping still completes the file, so what was written before the error is closed properly.
    EXPECT_TRUE(file->finished);
    // The write error came through onEncodeError only; failure() stays empty.
    EXPECT_FALSE(engine.failure());
    EXPECT_FALSE(engine.microphoneName());
}
