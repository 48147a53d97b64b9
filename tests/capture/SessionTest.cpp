/*
 * Drives a RecordingSession from start through finish, save, discard and sign-out, and checks what
 * it does to the recorder, the notch, the floating panel and the home model. The session reaches
 * the notch and the dictation check only through callbacks, which here count calls and return
 * flags the tests set. Saving takes two steps: finish() ends the recording and says whether a save
 * may follow, then save() hands the file to the home model. Delayed imports are moved on by
 * advancing the fixture's clock, so a test can act while a save is still running.
 */
#include "RecorderFixture.h"
#include "RunSync.h"

#include "capture/RecordingSession.h"
#include "capture/UserNotification.h"
#include "platform/core/AppNotices.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/notifications/MemoryNotificationCenter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace recorder_test;
using namespace std::chrono_literals;
using Phase = MicrophoneRecorder::Phase;
using Result = RecordingSession::FinishResult;

namespace {

// A session over the recorder doubles, with a notch that accepts or refuses
// the recording row, a floating panel and a home model that imports.
struct Session : RecorderFixture {
    // The callbacks capture `this`, so a Session has to stay where it was built; a copy's
    // callbacks would still change the first one. They read the flags when called, which lets a
    // test set dictationBusy or notchAccepts after construction.
    Session() {
        session = makeSession();
        session->canStartCapture = [this] {
            return !dictationBusy;
        };
        // The fallback is stored even when the notch refuses, but it matters only after an
        // accepted show: calling it plays the notch giving the row up.
        session->showInNotch = [this](std::function<void()> fallback) {
            ++notchShows;
            notchFallback = fallback;
            return notchAccepts;
        };
        session->hideFromNotch = [this] {
            ++notchHides;
        };
        session->savedFromNotch = [this] {
            ++savedFromNotch;
        };
        AppNotices::instance().observe(AppNotices::RemoteContentChanged, &context,
                                       [this](const QVariantMap &) { ++contentChanged; });
    }

    // With `surface` true the session offers the row to the notch and falls back to the panel;
    // with false a new recording touches neither, so panel counts stay at 0.
    void start(bool surface = true, RecordingMode mode = RecordingMode::VoiceNote) {
        runSync(session->start(home, surface, mode));
    }

    // The clock and folder belong to the base class, which is constructed before this member uses
    // them.
    std::shared_ptr<FakeImport> home = std::make_shared<FakeImport>(clock, folder.path() + "/Audio");
    std::unique_ptr<RecordingSession> session;
    QObject context;
    bool dictationBusy = false;
    bool notchAccepts = false;
    int notchShows = 0;
    int notchHides = 0;
    int savedFromNotch = 0;
    int contentChanged = 0;
    std::function<void()> notchFallback;
};

} // namespace

TEST(RecordingSession, StartIsRefusedWhileDictationIsBusyAndBringsARunningRecordingForward) {
    Session s;
    s.dictationBusy = true;
    s.start();
    EXPECT_EQ(s.session->recorder()->phase(), Phase::Ready);
    EXPECT_EQ(s.session->errorText(),
              QStringLiteral("Finish or discard your dictation before starting a recording."));
    // The refusal comes before an engine is made, so nothing needs to be torn down.
    EXPECT_TRUE(s.engines.empty());

    s.dictationBusy = false;
    s.start(false);
    EXPECT_TRUE(s.session->isCapturing());
    // A start that succeeds also clears the error left by the refused one.
    EXPECT_FALSE(s.session->error());
    EXPECT_TRUE(s.session->hasHome());
    EXPECT_EQ(s.panel->fronts, 0) << "the in-window panel shows it";

    // Busy: surface true only brings the panel forward; surface false does nothing.
    s.start(false, RecordingMode::Meeting);
    EXPECT_EQ(s.panel->fronts, 0);
    s.start(true, RecordingMode::Meeting);
    EXPECT_EQ(s.panel->fronts, 1);
    EXPECT_EQ(s.panel->places, 1);
    // Still the first engine, and the mode stays VoiceNote although Meeting was asked for: a start
    // while busy ignores its arguments apart from `surface`.
    EXPECT_EQ(s.engines.size(), 1u);
    EXPECT_EQ(s.session->recorder()->mode(), RecordingMode::VoiceNote);

    // A start failure in the recorder is copied to the session.
    Session failing;
    failing.engineFails = true;
    failing.start();
    EXPECT_EQ(failing.session->errorText(),
              QStringLiteral("Recording couldn’t start. Check your microphone and try again."));
}

TEST(RecordingSession, SurfacingUsesTheNotchElseThePanel) {
    struct Case {
        const char *name;
        bool notchAccepts;
        bool inNotch;
        int fronts;
    };
    for (const Case &c : {Case{"notch", true, true, 0}, Case{"panel", false, false, 1}}) {
        SCOPED_TRACE(c.name);
        Session s;
        s.notchAccepts = c.notchAccepts;
        s.start();
        EXPECT_EQ(s.notchShows, 1);
        EXPECT_EQ(s.session->inNotch(), c.inNotch);
        EXPECT_EQ(s.panel->fronts, c.fronts);
        // Going to the background while recording surfaces it only once.
        s.session->applicationDidResignActive();
        // In the notch the count stays 0; without it, start() made it 1 and going to the
        // background makes it 2.
        EXPECT_EQ(s.panel->fronts, c.fronts + (c.inNotch ? 0 : 1));
    }
    // The notch lets go: the row moves to the panel without hideFromNotch.
    Session s;
    s.notchAccepts = true;
    s.start();
    s.notchFallback();
    EXPECT_FALSE(s.session->inNotch());
    EXPECT_EQ(s.panel->fronts, 1);
    EXPECT_EQ(s.notchHides, 0);
    // Paused still counts as capturing; review does not.
    Session paused;
    // Starting unsurfaced leaves the panel at 0, so the 1 below can come only from going to the
    // background.
    paused.start(false);
    paused.session->recorder()->pause();
    paused.session->applicationDidResignActive();
    EXPECT_EQ(paused.panel->fronts, 1);
    Session review;
    review.start(false);
    review.session->recorder()->stop();
    review.session->applicationDidResignActive();
    EXPECT_EQ(review.panel->fronts, 0);
}

TEST(RecordingSession, FinishAndSaveCreateTheNoteAndClearTheRecording) {
    Session s;
    s.notchAccepts = true;
    s.start();
    s.session->setTitle(QStringLiteral("Standup"));
    // Read the path now: a successful save clears the recorder, and the test must still check that
    // this file is gone.
    const QString file = s.session->recorder()->filePath();
    // Saved does not mean imported yet. The recorder is in Review and the home model is first
    // called by save().
    EXPECT_EQ(s.session->finish(), Result::Saved);
    EXPECT_TRUE(s.session->savingInNotch());
    EXPECT_TRUE(s.session->inNotch()) << "the row stays to show the save";

    // The delay must be set before save(), so that the import is still pending during the checks
    // that follow.
    s.home->delay = 1s;
    auto saving = s.session->save();
    EXPECT_TRUE(s.session->isSaving());
    EXPECT_TRUE(s.session->isBusy());
    // While a save runs, finish() fails and discard() does nothing; otherwise the file could
    // vanish under the import.
    EXPECT_EQ(s.session->finish(), Result::Failed);
    s.session->discard();
    EXPECT_EQ(s.session->recorder()->phase(), Phase::Review);
    EXPECT_FALSE(runSync(s.session->save())) << "a second save while one runs";
    // The pending save can complete only once the clock has passed the import's one-second delay.
    s.clock.advance(1s);
    EXPECT_TRUE(runSync(std::move(saving)));

    ASSERT_EQ(s.home->calls.size(), 1u);
    EXPECT_EQ(s.home->calls[0].path, file);
    EXPECT_EQ(s.home->calls[0].title, QStringLiteral("Standup"));
    ASSERT_EQ(s.home->imported.size(), 1u);
    EXPECT_TRUE(QFile::exists(s.home->imported[0]));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(s.session->recorder()->phase(), Phase::Ready);
    EXPECT_FALSE(s.session->isSaving());
    EXPECT_FALSE(s.session->hasHome());
    EXPECT_EQ(s.savedFromNotch, 1);
    EXPECT_EQ(s.notchHides, 1);
    EXPECT_FALSE(s.session->inNotch());
    EXPECT_EQ(s.contentChanged, 1);
    EXPECT_EQ(s.session->finish(), Result::Failed);
    EXPECT_FALSE(s.session->isBusy());
}

TEST(RecordingSession, AFailedSaveKeepsTheFileAndMovesTheHomeModelsMessage) {
    struct Case {
        std::optional<QString> homeMessage;
        bool throws;
    };
    // The three cases are a failure with a message, a failure without one, and a throw; the last
    // two must both end in the general text.
    for (const Case &c : {Case{QStringLiteral("The library is busy."), false}, Case{std::nullopt, false},
                          Case{std::nullopt, true}}) {
        const std::optional<QString> &homeMessage = c.homeMessage;
        Session s;
        s.notchAccepts = true;
        s.start();
        ASSERT_EQ(s.session->finish(), Result::Saved);
        s.home->succeeds = false;
        s.home->throws = c.throws;
        s.home->error = homeMessage;
        EXPECT_FALSE(runSync(s.session->save()));
        EXPECT_FALSE(s.session->isSaving());
        EXPECT_EQ(s.session->errorText(), homeMessage.value_or(QStringLiteral(
                                              "Couldn’t save your recording. Retry or export the audio.")));
        // The message is taken from the home model rather than copied, so it is left in one place.
        EXPECT_FALSE(s.home->error);
        EXPECT_EQ(s.session->recorder()->phase(), Phase::Review);
        EXPECT_TRUE(QFile::exists(s.session->recorder()->filePath()));
        EXPECT_TRUE(s.session->hasHome());
        EXPECT_EQ(s.panel->fronts, 1) << "surfaced in the notch: the panel takes over";
        EXPECT_EQ(s.savedFromNotch, 0);
        EXPECT_EQ(s.contentChanged, 0);

        // The retry needs no new recording or start, because the failure kept the file, the Review
        // phase and the home model.
        s.home->succeeds = true;
        s.home->throws = false;
        EXPECT_TRUE(runSync(s.session->save()));
        EXPECT_EQ(s.session->recorder()->phase(), Phase::Ready);
        EXPECT_FALSE(s.session->error());
    }
}

TEST(RecordingSession, MissingConsentStopsBeforeTheSave) {
    Session s;
    s.notchAccepts = true;
    s.consentMissing = true;
    s.start();
    // The recording is ended and kept, but the panel replaces the notch row and no import begins.
    EXPECT_EQ(s.session->finish(), Result::NeedsConsent);
    EXPECT_TRUE(s.session->needsConsent());
    EXPECT_FALSE(s.session->inNotch());
    EXPECT_EQ(s.notchHides, 1);
    EXPECT_EQ(s.panel->fronts, 1);
    EXPECT_TRUE(QFile::exists(s.session->recorder()->filePath()));

    s.session->acceptConsentAndSave();
    EXPECT_TRUE(s.defaults.boolValue(QStringLiteral("privacy_alert_accepted")));
    EXPECT_FALSE(s.session->needsConsent());
    // acceptConsentAndSave() gives back nothing to wait on, so the test polls until the recorder
    // is Ready again.
    EXPECT_TRUE(waitUntil([&] { return s.session->recorder()->phase() == Phase::Ready; }));
    // A single call shows that the blocked finish() had not already imported the file.
    EXPECT_EQ(s.home->calls.size(), 1u);
}

TEST(RecordingSession, SigningOutStopsTheRecorderAndVoidsASaveInFlight) {
    const QString signedOut = QStringLiteral(
        "Recording stopped because you signed out. Export or discard it before starting another recording.");
    // While recording.
    {
        Session s;
        s.start();
        s.session->stopForSignOut();
        EXPECT_EQ(s.session->recorder()->phase(), Phase::Review);
        EXPECT_TRUE(s.session->recorder()->hasRecording());
        EXPECT_FALSE(s.session->hasHome());
        EXPECT_EQ(s.session->errorText(), signedOut);
        EXPECT_FALSE(runSync(s.session->save())) << "no home model to save into";
        // A start only brings the panel forward: the session is busy.
        s.start();
        EXPECT_EQ(s.engines.size(), 1u);
    }
    // During the import.
    {
        Session s;
        s.start();
        ASSERT_EQ(s.session->finish(), Result::Saved);
        s.home->delay = 2s;
        auto saving = s.session->save();
        // Signing out while the import is pending decides the outcome: after the delay has run out
        // the save still reports false, no content notice is sent, and the recording stays in
        // Review for export.
        s.session->stopForSignOut();
        s.clock.advance(2s);
        EXPECT_FALSE(runSync(std::move(saving)));
        EXPECT_FALSE(s.session->isSaving());
        EXPECT_EQ(s.session->errorText(), signedOut);
        EXPECT_EQ(s.session->recorder()->phase(), Phase::Review);
        EXPECT_EQ(s.contentChanged, 0);
    }
    // With nothing recorded, no message.
    {
        Session s;
        s.session->stopForSignOut();
        EXPECT_FALSE(s.session->error());
    }
}

TEST(RecordingSession, DiscardThrowsTheRecordingAway) {
    Session s;
    s.start();
    const QString file = s.session->recorder()->filePath();
    // Stopping first puts the recorder in Review, so this covers discarding a finished recording
    // rather than a running one.
    s.session->recorder()->stop();
    s.session->discard();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(s.session->recorder()->phase(), Phase::Ready);
    EXPECT_FALSE(s.session->hasHome());
    EXPECT_EQ(s.events().count(QStringLiteral("recording_cancelled")), 1);
    s.session->discard();
    EXPECT_EQ(s.events().count(QStringLiteral("recording_cancelled")), 1) << "nothing to discard";
}

TEST(RecordingSession, TheRecordingLeavesTheNotchWhenItEndsByItself) {
    // The limit stops it: the row goes and the user is told why.
    Session s;
    s.notchAccepts = true;
    s.limit = 60.0;
    s.start();
    ASSERT_TRUE(s.session->inNotch());
    // Moving the engine's time to the 60-second limit is not enough alone; the tick makes the
    // recorder notice it.
    s.engine()->time = 60.0;
    s.tick();
    EXPECT_EQ(s.session->recorder()->phase(), Phase::Review);
    EXPECT_FALSE(s.session->inNotch());
    EXPECT_EQ(s.notchHides, 1);
    ASSERT_EQ(s.alerts.size(), 1u);
    EXPECT_EQ(s.alerts[0].first, QStringLiteral("Recording stopped"));

    // The session's own alert is a desktop notification.
    MemoryNotificationCenter center;
    UserNotification::install(&center);
    MicrophoneRecorder::alertWithNotification(QStringLiteral("Recording stopped"), QStringLiteral("Limit."));
    // The center is a local installed by pointer, so it is uninstalled before the assertion below,
    // which could leave the test early and leave the pointer dangling.
    UserNotification::install(nullptr);
    ASSERT_EQ(center.shown().size(), 1);
    EXPECT_EQ(center.shown()[0].content.body, QStringLiteral("Limit."));
}
