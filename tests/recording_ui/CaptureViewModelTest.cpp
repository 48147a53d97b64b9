/*
 * Checks the view model behind the recording sheet: what it says, enables and sizes in each phase,
 * and what its actions do to the recorder, the session and the home that receives the saves. A
 * test builds a CaptureFixture, usually brings it into a phase with enter(), acts on the model and
 * reads the result from the model, the recorder or the list of home calls. Delayed steps are
 * released with clock.advance() and awaited with waitUntil(), as their effects need not be there
 * when advance() returns. Flags that make a step wait or fail have to be set before that step
 * runs.
 */
#include "RecordingUiFixture.h"

#include "capture/RecordingSession.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using namespace recording_ui_test;
using namespace std::chrono_literals;

namespace {

// Puts a readable phase into the SCOPED_TRACE lines, so a failing table row says which phase it
// was in. The switch has no default, so a compiler that warns about unhandled enum values points
// here when a Phase is added; until then such a phase traces as "?".
const char *name(Phase phase) {
    switch (phase) {
    case Phase::Ready:
        return "ready";
    case Phase::RequestingPermission:
        return "requestingPermission";
    case Phase::Recording:
        return "recording";
    case Phase::Paused:
        return "paused";
    case Phase::Review:
        return "review";
    }
    return "?";
}

} // namespace

TEST(CaptureViewModel, StatusSubtitleAndHeadlineFollowPhaseAndMode) {
    // Taken from RecordingModes rather than spelled out: the rows below require the subtitle to be
    // that label, whatever its wording is.
    const QString meetingSource = RecordingModes::sourceLabel(RecordingMode::Meeting);
    // The mode decides the subtitle and headline up to the stop: a meeting keeps its source label
    // from Ready through Paused, while a voice note changes its subtitle with the phase. In Review
    // both modes share the same texts.
    const struct {
        Phase phase;
        RecordingMode mode;
        QString status;
        QString subtitle;
        QString headline;
        QString actionRow;
    } cases[] = {
        {Phase::Ready, RecordingMode::VoiceNote, "Ready", "Your next idea starts here.",
         "A thought worth keeping.", "start"},
        {Phase::RequestingPermission, RecordingMode::VoiceNote, "Audio access", "Your next idea starts here.",
         "A thought worth keeping.", "preparing"},
        {Phase::Recording, RecordingMode::VoiceNote, "Recording", "Take your time. Let the ideas flow.",
         "A thought worth keeping.", "capture"},
        {Phase::Paused, RecordingMode::VoiceNote, "Paused", "A moment to gather your thoughts.",
         "A thought worth keeping.", "capture"},
        {Phase::Review, RecordingMode::VoiceNote, "Ready to save", "Listen back before you save.",
         "Make it a note.", "review"},
        {Phase::Ready, RecordingMode::Meeting, "Ready", meetingSource, "Keep the conversation.", "start"},
        {Phase::Recording, RecordingMode::Meeting, "Recording", meetingSource, "Keep the conversation.",
         "capture"},
        {Phase::Paused, RecordingMode::Meeting, "Paused", meetingSource, "Keep the conversation.", "capture"},
        {Phase::Review, RecordingMode::Meeting, "Ready to save", "Listen back before you save.",
         "Make it a note.", "review"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(name(c.phase));
        // A new fixture for each row, so no recording or phase is carried over from the row
        // before.
        CaptureFixture f;
        f.enter(c.phase, c.mode);
        // Stops the test if enter() did not reach the phase; the checks below would otherwise
        // compare texts of another phase with this row.
        ASSERT_EQ(f.recorder().phase(), c.phase);
        EXPECT_EQ(f.model->statusText(), c.status);
        EXPECT_EQ(f.model->subtitle(), c.subtitle);
        EXPECT_EQ(f.model->headline(), c.headline);
        EXPECT_EQ(f.model->actionRow(), c.actionRow);
        // The pill is red only while recording; set-up shows only when ready.
        EXPECT_EQ(f.model->statusRed(), c.phase == Phase::Recording);
        EXPECT_EQ(f.model->showSetup(), c.phase == Phase::Ready);
        EXPECT_EQ(f.model->showSourceLines(), c.phase == Phase::RequestingPermission ||
                                                  c.phase == Phase::Recording || c.phase == Phase::Paused);
        // Narrower than the source lines above: while permission is being asked the sources
        // already show, but the title cannot be edited yet.
        EXPECT_EQ(f.model->showTitleField(), c.phase == Phase::Recording || c.phase == Phase::Paused);
    }

    // A save in any phase reads "Saving" and shows the saving indicator.
    CaptureFixture saving;
    saving.enter(Phase::Recording);
    saving.startSaving();
    // Confirms that the save is still running, since the checks below hold only until it ends. The
    // fixture came from Recording, so "Saving" has to win over the phase's own status.
    ASSERT_TRUE(saving.session->isSaving());
    EXPECT_EQ(saving.model->statusText(), QStringLiteral("Saving"));
    EXPECT_EQ(saving.model->actionRow(), QStringLiteral("saving"));
    EXPECT_FALSE(saving.model->footerEnabled());
    EXPECT_FALSE(saving.model->sliderEnabled());
    EXPECT_FALSE(saving.model->exportEnabled());
}

TEST(CaptureViewModel, PreparingAudioCaptureWhileTheMicrophoneIsBeingPrepared) {
    CaptureFixture f;
    // Holds the permission answer back until the clock has moved 5 s, which keeps the recorder in
    // RequestingPermission long enough to look at it. It has to be set before startRecording()
    // asks.
    f.permissionDelay = 5s;
    f.model->startRecording();
    ASSERT_EQ(f.recorder().phase(), Phase::RequestingPermission);
    EXPECT_EQ(f.model->actionRow(), QStringLiteral("preparing"));
    // texts() is keyed by the name that actionRow() returns, so the row name "preparing" also
    // finds its message.
    EXPECT_EQ(f.model->texts().value(QStringLiteral("preparing")).toString(),
              QStringLiteral("Preparing audio capture\u2026"));
    EXPECT_FALSE(f.model->showSetup());
    // Reaches the permission delay exactly. The phase is then polled for, not read at once,
    // because the start goes on asynchronously after the answer.
    f.clock.advance(5s);
    ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == Phase::Recording; }));
    EXPECT_EQ(f.model->actionRow(), QStringLiteral("capture"));
    EXPECT_FALSE(f.model->showSetup());
}

// After the stop the engine may still be completing the file: the row shows
// that progress (no Play or Save Note on a file without a player yet) and
// returns to the review buttons once the file is complete.
TEST(CaptureViewModel, ReviewShowsProgressWhileTheFileIsBeingCompleted) {
    CaptureFixture f;
    f.enter(Phase::Recording);
    MainThreadCompletion file;
    // Set while still recording, so that the stop inside finish() finds it and leaves the file
    // incomplete until file.complete() is called.
    f.engine()->heldFile = file;
    // Finished with the consent question left unanswered: review, no save yet.
    f.consentMissing = true;
    // finish() stops the recorder and raises the consent question; cancelling that leaves the
    // recording in Review with no save running. A running save would show the "saving" row and
    // hide the "finishing" one.
    f.model->finish();
    f.model->cancelConsent();
    f.consentMissing = false;
    ASSERT_EQ(f.recorder().phase(), Phase::Review);
    ASSERT_TRUE(f.recorder().isFinishingFile());
    // Created only after the stop, so signals from entering Review are not counted.
    QSignalSpy changes(f.model.get(), &CaptureViewModel::changed);
    EXPECT_EQ(f.model->actionRow(), QStringLiteral("finishing"));
    EXPECT_EQ(f.model->texts().value(QStringLiteral("finishing")).toString(),
              QStringLiteral("Finishing the audio file\u2026"));
    EXPECT_FALSE(f.model->playEnabled());
    // An empty name means that Return has nothing to run, so the keyboard cannot save the note
    // before the file is complete.
    EXPECT_EQ(f.model->defaultAction(), QString());

    file.complete();
    ASSERT_TRUE(waitUntil([&] { return !f.recorder().isFinishingFile(); }));
    // Nothing touches the model between the spy and this line except the completion, so the model
    // itself has to announce the new row. Without the signal a view bound to changed() would stay
    // on the progress text.
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(f.model->actionRow(), QStringLiteral("review"));
    EXPECT_TRUE(f.model->playEnabled());
    EXPECT_EQ(f.model->defaultAction(), QStringLiteral("saveNote"));
}

// Return runs the prominent button of the action row, only while it is on
// screen and enabled.
TEST(CaptureViewModel, ReturnRunsTheDefaultButtonOfThePhase) {
    // What Return has to lead to: "starts" leaves Ready, "nothing" keeps the phase and "saves"
    // adds one call on the home.
    enum class Then { starts, nothing, saves };
    // A busy home blocks "saveNote" in Review but not "finish" while recording: compare
    // recordingWhileHomeBusy, which still saves, with reviewWhileHomeBusy, where the action is
    // empty.
    const struct {
        const char *name;
        Phase phase;
        bool homeBusy;
        bool saving;
        QString action;
        Then then;
    } cases[] = {
        {"ready", Phase::Ready, false, false, "start", Then::starts},
        {"preparing", Phase::RequestingPermission, false, false, "", Then::nothing},
        {"recording", Phase::Recording, false, false, "finish", Then::saves},
        {"paused", Phase::Paused, false, false, "finish", Then::saves},
        {"recordingWhileHomeBusy", Phase::Recording, true, false, "finish", Then::saves},
        {"review", Phase::Review, false, false, "saveNote", Then::saves},
        {"reviewWhileHomeBusy", Phase::Review, true, false, "", Then::nothing},
        {"saving", Phase::Review, false, true, "", Then::nothing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        f.enter(c.phase);
        // Set after enter(), so the home becomes busy with the recording already in its phase.
        f.homeState.setRefreshing(c.homeBusy);
        if (c.saving) {
            f.startSaving();
            ASSERT_TRUE(f.session->isSaving());
        }
        EXPECT_EQ(f.model->defaultAction(), c.action);
        // Counted after startSaving(), so a call already made by that set-up save is not taken for
        // one made by runDefaultAction().
        const size_t callsBefore = f.home->calls.size();
        f.model->runDefaultAction();
        switch (c.then) {
        case Then::starts:
            // Asks only that Ready was left, because the start may be waiting for permission or
            // already recording at this point.
            EXPECT_NE(f.recorder().phase(), Phase::Ready);
            break;
        case Then::nothing:
            // In the "saving" row this also shows that Return does not disturb the save under way,
            // as the phase is still Review.
            EXPECT_EQ(f.recorder().phase(), c.phase);
            break;
        case Then::saves:
            EXPECT_TRUE(waitUntil([&] { return f.home->calls.size() == callsBefore + 1; }));
            break;
        }
        // Moves past pending delays so that a save can end before the fixture is destroyed. The
        // upper bound below then catches a second save that arrives late; it allows one further
        // call because the save of the "saving" row may reach the home only now.
        f.clock.advance(10s);
        EXPECT_TRUE(waitUntil([&] { return !f.session->isSaving(); }));
        EXPECT_LE(f.home->calls.size(), callsBefore + 1);
    }
}

TEST(CaptureViewModel, SizesFollowTheLayoutAndThePhase) {
    // Only the panel height depends on the phase: Review adds 160 to the regular layout (560 to
    // 720) and 180 to the compact one (470 to 650). The other sizes follow the layout alone.
    const struct {
        bool compact;
        Phase phase;
        int width, height, spacing, padding, headline, clock, meter, clockTop;
    } cases[] = {
        {false, Phase::Ready, 590, 560, 24, 30, 24, 62, 78, 8},
        {false, Phase::Recording, 590, 560, 24, 30, 24, 62, 78, 8},
        {false, Phase::Review, 590, 720, 24, 30, 24, 62, 78, 8},
        {true, Phase::Ready, 460, 470, 18, 24, 21, 46, 48, 0},
        {true, Phase::Paused, 460, 470, 18, 24, 21, 46, 48, 0},
        {true, Phase::Review, 460, 650, 18, 24, 21, 46, 48, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(name(c.phase)) + (c.compact ? " compact" : ""));
        CaptureFixture f;
        f.enter(c.phase);
        // A new model starts in the regular layout, so one toggle gives the compact one. Toggling
        // after enter() means the sizes have to follow a change of layout within a phase.
        if (c.compact) {
            f.model->toggleCompact();
        }
        EXPECT_EQ(f.model->panelWidth(), c.width);
        EXPECT_EQ(f.model->panelHeight(), c.height);
        EXPECT_EQ(f.model->contentSpacing(), c.spacing);
        EXPECT_EQ(f.model->contentPadding(), c.padding);
        EXPECT_EQ(f.model->headlineSize(), c.headline);
        EXPECT_EQ(f.model->clockSize(), c.clock);
        EXPECT_EQ(f.model->meterHeight(), c.meter);
        EXPECT_EQ(f.model->clockTopPadding(), c.clockTop);
        EXPECT_EQ(f.model->sizeTooltip(),
                  c.compact ? QStringLiteral("Expand recorder") : QStringLiteral("Compact recorder"));
    }
}

TEST(CaptureViewModel, MicrophonePickerShowsAutomaticForAMissingStoredDevice) {
    CaptureFixture f;
    // Reads the entries again on each call, so the same lambda serves before and after a refresh.
    auto titles = [&] {
        QStringList list;
        for (const QVariant &entry : f.model->microphoneEntries()) {
            list.append(entry.toMap().value(QStringLiteral("title")).toString());
        }
        return list;
    };
    // Entry 0 is the automatic choice and the devices follow from index 1 in the order they are
    // listed. The name in brackets is not simply the first device: USB Mic is listed first, yet
    // Built-in Microphone is named.
    EXPECT_EQ(titles(), (QStringList{"Automatic (Built-in Microphone)", "USB Mic", "Built-in Microphone"}));
    EXPECT_EQ(f.model->microphoneIndex(), 0);

    f.model->selectMicrophone(1);
    // The device's id is stored, not its title or index, so the choice survives a change in the
    // order of the list.
    EXPECT_EQ(f.defaults.string(MicrophoneCatalog::selectionKey), QStringLiteral("usb"));
    EXPECT_EQ(f.model->microphoneIndex(), 1);
    EXPECT_FALSE(f.model->showMicrophoneMissing());

    // Unplugged: automatic is shown with the note, the stored choice stays.
    f.devices.unplug(QStringLiteral("usb"));
    f.model->refreshMicrophones();
    EXPECT_EQ(titles(), (QStringList{"Automatic (Built-in Microphone)", "Built-in Microphone"}));
    // The index shows what is in effect, and the stored id below what the user chose. Keeping the
    // two apart lets the choice come back when the device does.
    EXPECT_EQ(f.model->microphoneIndex(), 0);
    EXPECT_TRUE(f.model->showMicrophoneMissing());
    EXPECT_EQ(f.defaults.string(MicrophoneCatalog::selectionKey), QStringLiteral("usb"));

    // Back again: picked once more, no note.
    f.devices.setInputs({{QStringLiteral("built-in"), QStringLiteral("Built-in Microphone")},
                         {QStringLiteral("usb"), QStringLiteral("USB Mic")}});
    f.model->refreshMicrophones();
    // The device was at index 1 before and is now listed second, after the built-in one, so it is
    // at 2. Only a lookup by id gives this; a remembered index would now point at the built-in
    // microphone.
    EXPECT_EQ(f.model->microphoneIndex(), 2);
    EXPECT_FALSE(f.model->showMicrophoneMissing());

    // Automatic stores nothing; without a default device it reads "System default".
    f.model->selectMicrophone(0);
    EXPECT_FALSE(f.defaults.contains(MicrophoneCatalog::selectionKey));
    f.devices.setInputs({});
    // The default is cleared as well as the list, since the automatic title is built from the
    // default device.
    f.devices.setDefaultInput(QString());
    f.model->refreshMicrophones();
    EXPECT_EQ(titles(), QStringList{"Automatic (System default)"});
}

TEST(CaptureViewModel, DismissalIsBlockedWhileARecordingExistsPermissionIsAskedOrASaveRuns) {
    // The footer and canDismiss() are separate: while permission is asked the sheet cannot simply
    // be closed, but its footer still offers Cancel, which abandons the start. The move button
    // appears once there is a recording and stays during a save.
    const struct {
        Phase phase;
        bool saving;
        bool canDismiss;
        bool moveButton;
        const char *footer;
    } cases[] = {
        {Phase::Ready, false, true, false, "Cancel"},
        {Phase::RequestingPermission, false, false, false, "Cancel"},
        {Phase::Recording, false, false, true, "Discard"},
        {Phase::Paused, false, false, true, "Discard"},
        {Phase::Review, false, false, true, "Discard"},
        {Phase::Review, true, false, true, "Discard"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(name(c.phase)) + (c.saving ? " saving" : ""));
        CaptureFixture f;
        f.enter(c.phase);
        if (c.saving) {
            f.startSaving();
        }
        EXPECT_EQ(f.model->canDismiss(), c.canDismiss);
        EXPECT_EQ(f.model->showMoveButton(), c.moveButton);
        EXPECT_EQ(f.model->footerText().toStdString(), c.footer);
    }
}

TEST(CaptureViewModel, SeekIsClampedToTheRecordingAndIgnoresValuesThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The recording is 12.5 s long, so 25 is cut to 12.5 and -3 is raised to 0. Infinity is not
    // clamped to an end: like NaN it is ignored, and the position stays at 2.
    const struct {
        double value;
        double expected;
    } cases[] = {
        {4.5, 4.5}, {-3, 0}, {0, 0}, {25, 12.5}, {12.5, 12.5}, {nan, 2}, {inf, 2}, {-inf, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        CaptureFixture f;
        f.enter(Phase::Review);
        ASSERT_TRUE(f.recorder().hasPlayer());
        ASSERT_DOUBLE_EQ(f.recorder().duration(), 12.5); // the player's length
        // Starts from 2, which is neither end of the range. From 0, an ignored value could not be
        // told from one clamped to 0.
        f.model->seekPlayback(2);
        f.model->seekPlayback(c.value);
        EXPECT_DOUBLE_EQ(f.recorder().playbackTime(), c.expected);
        // Checked on the player too, so that a seek which only changes the recorder's own number
        // fails.
        EXPECT_DOUBLE_EQ(f.player->time, c.expected);
    }

    // A review of length 0 ranges up to 0.01 and disables slider, play and save.
    CaptureFixture empty;
    empty.player->duration = 0;
    // Started and stopped by hand after the length was set to 0, so the zero is in place when
    // stop() brings up the review.
    runSync(empty.session->start(empty.home, false, std::nullopt));
    empty.recorder().stop();
    ASSERT_EQ(empty.recorder().phase(), Phase::Review);
    EXPECT_DOUBLE_EQ(empty.model->sliderMaximum(), 0.01);
    EXPECT_FALSE(empty.model->sliderEnabled());
    EXPECT_FALSE(empty.model->playEnabled());
    EXPECT_FALSE(empty.model->saveNoteEnabled());

    // Without a player nothing moves.
    CaptureFixture noPlayer;
    // Set before enter(), because the player is made on the way into Review.
    noPlayer.playerFails = true;
    noPlayer.enter(Phase::Review);
    ASSERT_FALSE(noPlayer.recorder().hasPlayer());
    noPlayer.model->seekPlayback(3);
    EXPECT_DOUBLE_EQ(noPlayer.recorder().playbackTime(), 0);
    EXPECT_FALSE(noPlayer.model->playEnabled());
    // Unlike the recording of length 0 above, one that merely cannot be played can still be saved.
    EXPECT_TRUE(noPlayer.model->saveNoteEnabled());
}

TEST(CaptureViewModel, SaveNoteWaitsForAnIdleHomeModelAndSavesOnlyWhenFinishSaysSaved) {
    CaptureFixture f;
    f.enter(Phase::Review);
    EXPECT_TRUE(f.model->saveNoteEnabled());
    // Refreshing and mutating are each switched on alone, which shows that either one is enough to
    // block the save.
    f.homeState.setRefreshing(true);
    EXPECT_FALSE(f.model->saveNoteEnabled());
    f.homeState.setRefreshing(false);
    f.homeState.setMutating(true);
    EXPECT_FALSE(f.model->saveNoteEnabled());
    f.homeState.setMutating(false);

    // Consent missing: the question comes up and nothing is saved.
    f.consentMissing = true;
    f.model->finish();
    EXPECT_TRUE(f.model->consentShown());
    // finish() returns with the question open and no call on the home, so the save has to wait for
    // continueConsent().
    EXPECT_TRUE(f.home->calls.empty());
    f.model->cancelConsent();
    EXPECT_FALSE(f.model->consentShown());
    EXPECT_EQ(f.recorder().phase(), Phase::Review);
    EXPECT_TRUE(f.home->calls.empty());

    // Continue & Save records the consent and saves once; the sheet then closes.
    QSignalSpy dismissed(f.model.get(), &CaptureViewModel::dismissRequested);
    // Asks a second time: cancelling did not count as an answer, so finish() raises the question
    // again.
    f.model->finish();
    ASSERT_TRUE(f.model->consentShown());
    // consentMissing is not reset by the test here, so continueConsent() has to get past the
    // question on its own.
    f.model->continueConsent();
    // A saved recording leaves the recorder in Ready, which makes this the sign that the save went
    // through.
    ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == Phase::Ready; }));
    EXPECT_EQ(f.home->calls.size(), 1u);
    EXPECT_EQ(dismissed.count(), 1);

    // A failed save stays in review and shows the session's error.
    CaptureFixture failing;
    failing.enter(Phase::Recording);
    failing.home->succeeds = false;
    failing.home->error = QStringLiteral("The library is busy.");
    QSignalSpy failedDismissals(failing.model.get(), &CaptureViewModel::dismissRequested);
    failing.model->finish();
    // Waits for the end of the save, not for Ready: a failed save returns to Review and Ready
    // would not come.
    ASSERT_TRUE(waitUntil([&] { return !failing.session->isSaving(); }));
    EXPECT_EQ(failing.recorder().phase(), Phase::Review);
    EXPECT_EQ(failing.model->errorText(), QStringLiteral("The library is busy."));
    // The sheet must stay open, since it shows the error and still holds the recording that was
    // not saved.
    EXPECT_EQ(failedDismissals.count(), 0);
}

TEST(CaptureViewModel, FooterDiscardsAfterConfirmationAndCancelsAPendingStart) {
    // Before a recording exists: cancel abandons the start and closes the sheet.
    CaptureFixture waiting;
    waiting.enter(Phase::RequestingPermission);
    QSignalSpy closed(waiting.model.get(), &CaptureViewModel::dismissRequested);
    waiting.model->discardOrCancel();
    EXPECT_EQ(waiting.recorder().phase(), Phase::Ready);
    EXPECT_EQ(closed.count(), 1);
    // Lets the time of the abandoned permission request run out. A late answer must not revive the
    // start, so the recorder stays in Ready without a recording.
    waiting.clock.advance(5s);
    EXPECT_EQ(waiting.recorder().phase(), Phase::Ready);
    EXPECT_FALSE(waiting.recorder().hasRecording());

    // With a recording: the question first; Keep Audio changes nothing.
    CaptureFixture f;
    f.enter(Phase::Review);
    f.model->setTitle(QStringLiteral("Standup"));
    QSignalSpy dismissed(f.model.get(), &CaptureViewModel::dismissRequested);
    f.model->discardOrCancel();
    EXPECT_TRUE(f.model->confirmDiscard());
    EXPECT_EQ(dismissed.count(), 0);
    // This is the "Keep Audio" answer: it only lowers the question, so phase and title are as
    // before.
    f.model->setConfirmDiscard(false);
    EXPECT_EQ(f.recorder().phase(), Phase::Review);
    EXPECT_EQ(f.session->title(), QStringLiteral("Standup"));
    // Read before the discard, so the deletion can be checked on disk without asking the recorder
    // for a path it may have dropped.
    const QString file = f.recorder().filePath();
    ASSERT_TRUE(QFile::exists(file));
    f.model->discardOrCancel();
    f.model->discardRecording();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(f.recorder().phase(), Phase::Ready);
    // Asks for at least one signal, not exactly one: the sheet has to close, but how often it is
    // told so is left open.
    EXPECT_GE(dismissed.count(), 1);
}

TEST(CaptureViewModel, ClosingWhileCapturingHandsTheRecordingToTheFloatingRecorder) {
    CaptureFixture f;
    f.enter(Phase::Recording);
    // Closing the sheet is not a stop: the panel is brought to the front once and the recorder
    // goes on in the same phase.
    f.model->disappeared();
    EXPECT_EQ(f.panel->fronts, 1);
    EXPECT_EQ(f.recorder().phase(), Phase::Recording);

    // In review, closing stops playback and leaves the recording where it is.
    CaptureFixture review;
    review.enter(Phase::Review);
    review.model->togglePlayback();
    // Without playback actually running, the check after disappeared() would pass for the wrong
    // reason.
    ASSERT_TRUE(review.recorder().isPlaying());
    review.model->disappeared();
    EXPECT_FALSE(review.recorder().isPlaying());
    EXPECT_EQ(review.panel->fronts, 0);
    QSignalSpy dismissed(review.model.get(), &CaptureViewModel::dismissRequested);
    // In Review the panel takes over only when asked: fronts was still 0 after closing and becomes
    // 1 here, together with the request to close the sheet.
    review.model->moveToFloating();
    EXPECT_EQ(review.panel->fronts, 1);
    EXPECT_EQ(dismissed.count(), 1);

    // Without a floating recorder the sheet is the only view: no move, no closing.
    CaptureFixture alone;
    // Cleared before the recording starts, so the session has no way to make a panel when one is
    // first wanted.
    alone.session->makePanel = nullptr;
    alone.enter(Phase::Recording);
    EXPECT_FALSE(alone.model->showMoveButton());
    QSignalSpy stays(alone.model.get(), &CaptureViewModel::dismissRequested);
    alone.model->moveToFloating();
    EXPECT_EQ(stays.count(), 0);
    EXPECT_FALSE(alone.model->canDismiss());
}

TEST(CaptureViewModel, MeterAndClockTextsFollowTheRecorder) {
    CaptureFixture f;
    // The list has its full fixed length before anything is recorded, so the meter has the same
    // number of bars from the start.
    EXPECT_EQ(f.model->levels().size(), MicrophoneRecorder::levelCount);
    EXPECT_EQ(f.model->meterAccessibilityValue(), QStringLiteral("0 percent"));
    f.enter(Phase::Recording);
    f.engine()->power = 0; // full scale
    f.engine()->time = 75.6;
    // The recorder picks up the engine's power and time on a tick, so both are set before it.
    f.tick();
    // The time is cut to whole seconds, not rounded: 75.6 becomes 75, which is 1 minute and 15
    // seconds. The accessibility text has to use the same 75.
    EXPECT_EQ(f.model->clockText(), QStringLiteral("01:15"));
    EXPECT_EQ(f.model->clockAccessibility(), QStringLiteral("Duration 75 seconds"));
    // The expected text is worked out from the newest level, cut to a whole percent: 0.456 would
    // read "45 percent".
    EXPECT_EQ(f.model->meterAccessibilityValue(),
              QStringLiteral("%1 percent").arg(qint64(double(f.recorder().levels().last()) * 100)));
    EXPECT_DOUBLE_EQ(f.model->meterOpacity(), 0.7);
    f.recorder().pause();
    EXPECT_EQ(f.model->meterAccessibilityValue(), QStringLiteral("Paused"));
    EXPECT_DOUBLE_EQ(f.model->meterOpacity(), 0.3);
}

TEST(CaptureViewModel, ExportCopiesTheRecordingToThePickedFileAndKeepsIt) {
    CaptureFixture f;
    f.enter(Phase::Review);
    ASSERT_TRUE(f.model->showExport());
    const QString source = f.recorder().filePath();
    {
        // The inner block closes the file, which flushes the bytes to disk before the export
        // copies them.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio bytes");
    }
    const QString target = f.folder.path() + QStringLiteral("/exported.m4a");
    QString suggested;
    // Stands in for the file dialog: it notes the suggested name and answers at once. That is why
    // the copy can be opened straight after chooseExport().
    f.model->chooseExportFile = [&](const QString &name, std::function<void(const QUrl &)> chosen) {
        suggested = name;
        chosen(QUrl::fromLocalFile(target));
    };
    f.model->chooseExport();
    EXPECT_EQ(suggested, QFileInfo(source).fileName());
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("audio bytes"));
    EXPECT_TRUE(QFile::exists(source));
    // The export is a copy, not a move, so the recorder still points at the same file and a later
    // save can use it.
    EXPECT_EQ(f.recorder().filePath(), source);

    // No file in review: the local notice instead of the export.
    CaptureFixture ready;
    EXPECT_FALSE(ready.model->showExport());
}
