/*
 * Checks the other places where a recording is shown and controlled: where the floating panel
 * goes, the floating recorder's view model, the notch row and the menu section with its entries.
 * They work on the same RecordingSession, so the tests change the session or recorder in one place
 * and expect the surface under test to follow. Saves end up as calls on the fixture's home, which
 * is how a test tells a save from a mere stop. Delays and the notch's confirmation window run on
 * the fixture's clock and pass when the test advances it.
 */
#include "RecordingUiFixture.h"

#include "capture/RecordingSession.h"
#include "recording_ui/FloatingRecorderViewModel.h"
#include "recording_ui/RecordingMenuActions.h"
#include "recording_ui/RecordingMenuSection.h"
#include "recording_ui/RecordingNotchRowModel.h"
#include "recording_ui/RecordingPanelPlacement.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace recording_ui_test;
using namespace std::chrono_literals;
using Placement = RecordingPanelPlacement;

TEST(RecordingPanelPlacement, StoredOriginOnlyWhereItFitsElseTopRightOfThePointersScreen) {
    // The first rectangle is the whole screen, the second the part a panel may use. The left
    // screen loses 32 at the top, so its usable area runs from y 32 to 800; the right one loses 40
    // at the bottom and ends at 1040.
    const Placement::Screen left{QRectF(0, 0, 1280, 800), QRectF(0, 32, 1280, 768)};
    const Placement::Screen right{QRectF(1280, 0, 1920, 1080), QRectF(1280, 0, 1920, 1040)};
    const QSizeF compact(410, 118);
    const QSizeF expanded(410, 270);
    // The fallback is 24 in from the top right of the usable area. On the left screen that is x =
    // 1280 - 410 - 24 = 846 and y = 32 + 24 = 56; on the right one x = 3200 - 410 - 24 = 2766 and
    // y = 24. A pointer outside both screens gets the left one, the first in the list.
    const struct {
        const char *name;
        QList<Placement::Screen> screens;
        QPointF pointer;
        std::optional<QPointF> stored;
        QSizeF size;
        std::optional<QPointF> origin;
    } cases[] = {
        {"nothingStored",
         {left, right},
         {100, 100},
         std::nullopt,
         expanded,
         QPointF(1280 - 410 - 24, 32 + 24)},
        {"pointerOnSecondScreen",
         {left, right},
         {2000, 500},
         std::nullopt,
         expanded,
         QPointF(3200 - 410 - 24, 24)},
        {"pointerOffEveryScreen",
         {left, right},
         {-500, -500},
         std::nullopt,
         compact,
         QPointF(1280 - 410 - 24, 56)},
        {"storedFits", {left, right}, {100, 100}, QPointF(1500, 700), expanded, QPointF(1500, 700)},
        {"storedOnDetachedScreen", {left}, {100, 100}, QPointF(1500, 700), expanded, QPointF(846, 56)},
        {"storedPartlyOutside", {left, right}, {100, 100}, QPointF(1000, 100), expanded, QPointF(846, 56)},
        {"storedUnderThePanel", {left, right}, {100, 100}, QPointF(100, 10), compact, QPointF(846, 56)},
        {"fitsCompactNotExpanded", {left}, {100, 100}, QPointF(100, 650), compact, QPointF(100, 650)},
        {"expandedTooTallThere", {left}, {100, 100}, QPointF(100, 650), expanded, QPointF(846, 56)},
        {"noScreen", {}, {100, 100}, QPointF(100, 100), compact, std::nullopt},
    };
    // Whether a stored origin fits depends on the panel's size. From y 650 the compact height ends
    // at 768, inside 800, but the expanded one would end at 920 and falls back. An origin of x
    // 1000 ends at 1410, past the left screen's edge at 1280, and is refused although the right
    // screen continues there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Placement::origin(c.screens, c.pointer, c.stored, c.size), c.origin);
    }
}

TEST(RecordingPanelPlacement, OriginTextRoundTripsAndRejectsWhatDoesNotParse) {
    EXPECT_EQ(Placement::formatOrigin(QPointF(846, 56.5)), QStringLiteral("{846, 56.5}"));
    EXPECT_EQ(Placement::parseOrigin(Placement::formatOrigin(QPointF(-1200, 33))), QPointF(-1200, 33));
    EXPECT_EQ(Placement::parseOrigin(QStringLiteral(" {12,34} ")), QPointF(12, 34));
    // Beyond plain syntax errors, the numbers have to be finite: "nan" can be read as a number and
    // 1e999 exceeds the range of a double, yet neither can place a window. Text after the closing
    // brace also spoils the whole value.
    for (const char *bad : {"", "12, 34", "{12}", "{a, b}", "{nan, 3}", "{1e999, 3}", "{1, 2} trailing"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Placement::parseOrigin(QString::fromUtf8(bad)), std::nullopt);
    }
    // Having nothing stored gives the same answer as unreadable text, so a caller handles both in
    // one way.
    EXPECT_EQ(Placement::parseOrigin(std::nullopt), std::nullopt);
    // A resize keeps the top and left edges and the width.
    EXPECT_EQ(Placement::resized(QRectF(300, 200, 410, 118), 270), QRectF(300, 200, 410, 270));
    // The way back gives exactly the first rectangle again, so expanding and collapsing repeatedly
    // does not make the panel wander.
    EXPECT_EQ(Placement::resized(QRectF(300, 200, 410, 270), 118), QRectF(300, 200, 410, 118));
}

namespace {

// Adds the floating recorder to the session that the sheet's model already uses, so a test can act
// through one and look at the other. The base class is built before this member and destroyed
// after it, so the session outlives the view model that refers to it.
struct FloatingFixture : CaptureFixture {
    FloatingRecorderViewModel floating{*session};
};

} // namespace

TEST(FloatingRecorderViewModel, StatusBlockAndLayoutFollowTheSession) {
    enum class Setup {
        recording,
        paused,
        recordingWithError,
        review,
        reviewWithSessionError,
        consent,
        saving
    };
    // The panel grows by itself when there is something to read or answer: an error, the review,
    // the consent question or a save. Plain recording and pausing leave it compact. An empty
    // message means that the row does not check reviewMessage().
    const struct {
        const char *name;
        Setup setup;
        QString block;
        bool expanded; // the layout, with the user's choice left compact
        QString message;
    } cases[] = {
        {"recording", Setup::recording, "capturing", false, ""},
        {"paused", Setup::paused, "capturing", false, ""},
        {"recorderError", Setup::recordingWithError, "capturing", true, ""},
        {"review", Setup::review, "review", true, "Recording stopped. Save it without opening the app."},
        {"reviewWithSessionError", Setup::reviewWithSessionError, "review", true, "The library is busy."},
        {"consent", Setup::consent, "consent", true, ""},
        {"saving", Setup::saving, "saving", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FloatingFixture f;
        f.enter(Phase::Recording);
        ASSERT_EQ(f.floating.panelHeight(), 118);
        // Created after the recording has started in the compact layout, so it sees only height
        // changes caused by the set-up below.
        QSignalSpy heights(&f.floating, &FloatingRecorderViewModel::panelHeightChanged);
        switch (c.setup) {
        case Setup::recording:
            break;
        case Setup::paused:
            f.model->togglePause();
            break;
        case Setup::recordingWithError:
            f.model->togglePause();
            // Set between pause and resume, so that the start and the pause work and only the
            // resume is refused. The recording then still counts as capturing, but with an error
            // that expands the panel.
            f.engine()->recordAnswer = false;
            f.model->togglePause(); // the resume fails
            break;
        case Setup::review:
            f.recorder().stop();
            break;
        case Setup::reviewWithSessionError:
            f.home->succeeds = false;
            f.home->error = QStringLiteral("The library is busy.");
            // Stops and tries to save in one step. After the failed save the panel is back in
            // review, with the session's error in place of the usual message.
            f.floating.finish();
            ASSERT_TRUE(waitUntil([&] { return !f.session->isSaving(); }));
            break;
        case Setup::consent:
            f.consentMissing = true;
            f.floating.finish();
            break;
        case Setup::saving:
            f.startSaving();
            break;
        }
        EXPECT_EQ(f.floating.statusBlock(), c.block);
        EXPECT_EQ(f.floating.isExpanded(), c.expanded);
        EXPECT_EQ(f.floating.panelHeight(), c.expanded ? 270 : 118);
        // The signal has to come exactly when the height differs from 118: a missing one would
        // leave the window too small, and the compact rows must not send one.
        EXPECT_EQ(heights.isEmpty(), !c.expanded);
        // isExpanded() is the layout in effect and expanded() the user's own choice. Forcing the
        // panel open must not write to that choice, or the panel would stay large once the reason
        // is gone.
        EXPECT_FALSE(f.floating.expanded()) << "the user's choice is untouched";
        EXPECT_EQ(f.floating.expandSymbol(), QStringLiteral("chevron.down"));
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f.floating.reviewMessage(), c.message);
        }
        // Pause, finish and the local notice only while capturing; the footer not during a save.
        const bool capturing =
            c.setup == Setup::recording || c.setup == Setup::paused || c.setup == Setup::recordingWithError;
        EXPECT_EQ(f.floating.showControls(), capturing);
        EXPECT_EQ(f.floating.showLocalNotice(), capturing);
        EXPECT_EQ(f.floating.footerEnabled(), c.setup != Setup::saving);
        // The meter keeps its 0.8 while paused, because pausing still counts as capturing here;
        // the sheet's meter drops to 0.3 in that case.
        EXPECT_DOUBLE_EQ(f.floating.meterOpacity(), capturing ? 0.8 : 0.3);
        // Gives the save of the "saving" row time to run before the fixture is destroyed.
        f.clock.advance(10s);
    }
}

TEST(FloatingRecorderViewModel, ControlsLevelsAndTheDiscardQuestion) {
    FloatingFixture f;
    f.enter(Phase::Recording);
    // Feeds powers from -40 up to -21, a different one on each tick. With 20 ticks the 14 newest
    // levels come from the rising part, so a window taken from the wrong place would show other
    // values.
    for (int i = 0; i < 20; ++i) {
        f.engine()->power = -40.0f + float(i);
        f.tick();
    }
    const QList<float> all = f.recorder().levels();
    EXPECT_EQ(f.floating.levels(), all.mid(all.size() - 14));
    EXPECT_TRUE(f.floating.dotRed());
    EXPECT_EQ(f.floating.pauseSymbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(f.floating.pauseTooltip(), QStringLiteral("Pause recording"));
    EXPECT_EQ(f.floating.statusLine(), f.recorder().sourceDescription());

    // Pausing keeps the compact layout; the dot and the glyph change.
    f.floating.togglePause();
    EXPECT_EQ(f.recorder().phase(), Phase::Paused);
    // A pause gives the user nothing to answer, so it is no reason to expand.
    EXPECT_FALSE(f.floating.isExpanded());
    EXPECT_FALSE(f.floating.dotRed());
    EXPECT_EQ(f.floating.pauseSymbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(f.floating.statusLineKind(), QStringLiteral("paused"));
    EXPECT_DOUBLE_EQ(f.floating.meterOpacity(), 0.8);

    // The user's expanded layout, and back.
    f.floating.toggleExpanded();
    EXPECT_EQ(f.floating.panelHeight(), 270);
    EXPECT_EQ(f.floating.expandTooltip(), QStringLiteral("Collapse recorder"));
    // With nothing forcing the panel open, the layout follows the user's choice both ways, 118 to
    // 270 and back.
    f.floating.toggleExpanded();
    EXPECT_EQ(f.floating.panelHeight(), 118);

    // Keep Audio leaves the recording; the destructive answer discards it and hides the panel.
    f.floating.requestDiscard();
    EXPECT_TRUE(f.floating.confirmDiscard());
    f.floating.setConfirmDiscard(false);
    EXPECT_TRUE(f.recorder().hasRecording());
    // Puts the panel on screen first; otherwise the check that discarding hides it would pass
    // without anything having been hidden.
    f.session->showPanel();
    ASSERT_TRUE(f.panel->visible);
    f.floating.requestDiscard();
    // The answer has to lower the question as well as drop the recording, so that the next
    // recording does not open with an old question.
    f.floating.discard();
    EXPECT_FALSE(f.floating.confirmDiscard());
    EXPECT_EQ(f.recorder().phase(), Phase::Ready);
    EXPECT_FALSE(f.panel->visible);
}

TEST(FloatingRecorderViewModel, SaveNoteNeedsAHomeAndSavesOnlyWhenFinishSaysSaved) {
    FloatingFixture f;
    f.enter(Phase::Review);
    EXPECT_TRUE(f.floating.saveNoteEnabled());
    EXPECT_TRUE(f.floating.showExport());

    // Consent missing: the question, nothing saved; Continue & Save saves once.
    f.consentMissing = true;
    f.floating.finish();
    EXPECT_EQ(f.floating.statusBlock(), QStringLiteral("consent"));
    EXPECT_TRUE(f.home->calls.empty());
    // Continues the finish that was held up by the question. The recorder returns to Ready once
    // the home has taken the recording, and the home must have been called only once.
    f.floating.continueConsent();
    ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == Phase::Ready; }));
    EXPECT_EQ(f.home->calls.size(), 1u);

    // Signed out: the recording stays for export, but there is no home to save it into.
    FloatingFixture signedOut;
    signedOut.enter(Phase::Recording);
    // Ends the capture but keeps the audio: the recorder lands in Review, where export is offered
    // and saving is not.
    signedOut.session->stopForSignOut();
    ASSERT_EQ(signedOut.recorder().phase(), Phase::Review);
    EXPECT_FALSE(signedOut.floating.saveNoteEnabled());
    EXPECT_TRUE(signedOut.floating.showExport());
    // The session's error text takes the place of the usual review message, so the panel can say
    // why the recording stopped.
    EXPECT_EQ(signedOut.floating.reviewMessage(), signedOut.session->errorText());

    // Nor during a save.
    FloatingFixture saving;
    saving.enter(Phase::Recording);
    saving.startSaving();
    EXPECT_FALSE(saving.floating.saveNoteEnabled());
    // Lets the running save finish before the fixture is destroyed.
    saving.clock.advance(10s);
}

namespace {

struct NotchFixture : CaptureFixture {
    // The row member is built before this body runs, so it starts on a session without a recording
    // and has to follow the start that enter() makes. Hovering is switched on because the row
    // shows its buttons only under the pointer.
    NotchFixture() {
        enter(Phase::Recording);
        row.setHovering(true);
    }
    // Shares the fixture's clock, so advancing it also runs down the time allowed for the second
    // press.
    RecordingNotchRowModel row{*session, &clock};
};

} // namespace

TEST(RecordingNotchRow, StopTakesTwoPressesWithinFourSeconds) {
    enum class Step { stop, confirm, wait3s, wait4s, leave, comeBack };
    // The window is over at exactly four seconds: wait4s lands on the limit and a confirm after it
    // does nothing, while after wait3s there is still one second left.
    const struct {
        const char *name;
        QList<Step> steps;
        bool finished;
        bool confirming;
    } cases[] = {
        {"onePressNeverFinishes", {Step::stop}, false, true},
        {"onePressEndsAfterFourSeconds", {Step::stop, Step::wait4s}, false, false},
        {"secondPressWithinTheWindowFinishes", {Step::stop, Step::wait3s, Step::confirm}, true, false},
        {"confirmAfterTheWindowDoesNothing", {Step::stop, Step::wait4s, Step::confirm}, false, false},
        {"leavingTheNotchCancels", {Step::stop, Step::leave}, false, false},
        {"comingBackShowsTheButtons", {Step::stop, Step::leave, Step::comeBack, Step::confirm}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NotchFixture f;
        for (const Step step : c.steps) {
            switch (step) {
            case Step::stop:
                // A step list may only ask to stop while the buttons are on screen, as they are
                // what a user would press.
                ASSERT_TRUE(f.row.showButtons());
                f.row.beginStopConfirmation();
                // The question replaces both the meter and the buttons, so the three are not shown
                // together.
                EXPECT_TRUE(f.row.showConfirm());
                EXPECT_FALSE(f.row.showMeter());
                EXPECT_FALSE(f.row.showButtons());
                break;
            case Step::confirm:
                // Called even where the question is no longer open. The row itself has to ignore
                // it then, because a late click can arrive after the window has closed.
                f.row.confirmStop();
                break;
            case Step::wait3s:
                f.clock.advance(3s);
                break;
            case Step::wait4s:
                f.clock.advance(4s);
                break;
            case Step::leave:
                f.row.setHovering(false);
                break;
            case Step::comeBack:
                f.row.setHovering(true);
                // Leaving dropped the question for good: coming back brings the plain buttons, and
                // a confirm after that does not count as the second press.
                EXPECT_TRUE(f.row.showButtons());
                EXPECT_FALSE(f.row.showConfirm());
                break;
            }
        }
        // Runs events that are already queued, so a save started by mistake would show up in the
        // checks below.
        QCoreApplication::processEvents();
        // Either phase proves the stop: Review while the save is still running, Ready when it has
        // already ended. Without the stop the recorder is still in Recording.
        EXPECT_EQ(f.recorder().phase() == Phase::Review || f.recorder().phase() == Phase::Ready, c.finished);
        if (c.finished) {
            EXPECT_TRUE(waitUntil([&] { return f.home->calls.size() == 1; }));
        } else {
            EXPECT_TRUE(f.home->calls.empty());
        }
        EXPECT_EQ(f.row.confirmingStop(), c.confirming);
    }

    // A confirm whose finish asks for consent starts no save.
    NotchFixture consent;
    consent.consentMissing = true;
    consent.row.beginStopConfirmation();
    // The second press is valid and does reach finish(), but the missing consent turns it into a
    // question, so no call may reach the home.
    consent.row.confirmStop();
    EXPECT_TRUE(consent.session->needsConsent());
    QCoreApplication::processEvents();
    EXPECT_TRUE(consent.home->calls.empty());
}

TEST(RecordingNotchRow, MeterNarrowsOnHoverAndFlattensWhilePaused) {
    NotchFixture f;
    f.row.setHovering(false);
    // 30 ticks are more than the 20 bars the row shows, so the window holds only fed values. The
    // power repeats from -30 to -24 every seven ticks, which makes a shifted window differ from
    // the expected one.
    for (int i = 0; i < 30; ++i) {
        f.engine()->power = -30.0f + float(i % 7);
        f.tick();
    }
    EXPECT_EQ(f.row.levels().size(), 20);
    // The row shows the newest end of the recorder's list. As both sides have to be 20 long, this
    // also ties the list to 70 levels: 70 - 50 = 20.
    EXPECT_EQ(f.row.levels(), f.recorder().levels().mid(50));
    f.row.setHovering(true);
    // Under the pointer the row also has to fit its buttons, so the meter keeps only 8 levels.
    EXPECT_EQ(f.row.levels().size(), 8);
    EXPECT_EQ(f.row.pauseSymbol(), QStringLiteral("pause.fill"));
    f.row.togglePause();
    EXPECT_TRUE(f.row.paused());
    EXPECT_EQ(f.row.pauseSymbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(f.row.pauseText(), QStringLiteral("Resume recording"));
    for (const float level : f.row.levels()) {
        // An exact comparison is right here: paused bars are flat zeros, not small remainders of
        // the last sound.
        EXPECT_EQ(level, 0.0f);
    }
    f.row.togglePause();
    EXPECT_EQ(f.recorder().phase(), Phase::Recording);
    f.row.showRecorder();
    EXPECT_TRUE(f.panel->visible);
    EXPECT_EQ(f.row.line(), QStringLiteral("recording"));
}

TEST(RecordingMenuSection, FormPerRecordingStateAndStartsOnlyWithALibrary) {
    enum class State { idle, preparing, recording, paused, review, saving };
    // A detected meeting is shown only in the idle form, and there even without a library, where
    // it cannot be started. Once a recording exists the same meeting is no longer offered.
    const struct {
        const char *name;
        State state;
        bool library;
        bool meeting;
        RecordingMenuSection::Form form;
        QString status;
        bool liveMeetingShown;
    } cases[] = {
        {"idle", State::idle, true, false, RecordingMenuSection::Form::Idle, "", false},
        {"idleWithMeeting", State::idle, true, true, RecordingMenuSection::Form::Idle, "", true},
        {"idleWithoutLibrary", State::idle, false, true, RecordingMenuSection::Form::Idle, "", true},
        {"preparing", State::preparing, true, true, RecordingMenuSection::Form::Preparing,
         "Preparing audio capture\u2026", false},
        {"recording", State::recording, true, true, RecordingMenuSection::Form::Capturing, "USB Mic", false},
        {"paused", State::paused, true, false, RecordingMenuSection::Form::Capturing, "Recording paused",
         false},
        {"review", State::review, true, false, RecordingMenuSection::Form::Busy, "Recording ready to save",
         false},
        {"saving", State::saving, true, false, RecordingMenuSection::Form::Busy, "Saving recording\u2026",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        int voiceNotes = 0;
        int meetings = 0;
        int liveMeetings = 0;
        // The hook below returns this variable, so a test can change whether a meeting is detected
        // after the section was built.
        std::optional<QString> meeting;
        if (c.meeting) {
            meeting = QStringLiteral("Zoom");
        }
        RecordingMenuSection::Hooks hooks;
        hooks.liveMeeting = [&] {
            return meeting;
        };
        hooks.hasLibrary = [&] {
            return c.library;
        };
        hooks.startVoiceNote = [&] {
            ++voiceNotes;
        };
        hooks.startMeeting = [&] {
            ++meetings;
        };
        hooks.recordLiveMeeting = [&] {
            ++liveMeetings;
        };
        // Built while the session is still idle; the switch below then changes the state, so
        // form() and the texts have to follow the session.
        RecordingMenuSection section(*f.session, hooks);
        switch (c.state) {
        case State::idle:
            break;
        case State::preparing:
            f.enter(Phase::RequestingPermission);
            break;
        case State::recording:
            f.enter(Phase::Recording);
            break;
        case State::paused:
            f.enter(Phase::Paused);
            break;
        case State::review:
            f.enter(Phase::Review);
            break;
        case State::saving:
            f.enter(Phase::Recording);
            f.startSaving();
            break;
        }
        EXPECT_EQ(section.form(), c.form);
        EXPECT_EQ(section.statusText(), c.status);
        EXPECT_EQ(section.showLiveMeeting(), c.liveMeetingShown);
        // Depends on the library alone, not on the form: in the "recording" row it is true
        // although a start does nothing.
        EXPECT_EQ(section.startsEnabled(), c.library);
        if (c.liveMeetingShown) {
            EXPECT_EQ(section.liveMeetingText(), QStringLiteral("Record meeting in Zoom"));
        }
        // All three starts are called in every row, including those whose form does not offer
        // them. The section itself has to refuse, so the counters stay at 0 outside the idle form
        // or without a library.
        section.startVoiceNote();
        section.startMeeting();
        section.recordLiveMeeting();
        const bool starts = c.form == RecordingMenuSection::Form::Idle && c.library;
        EXPECT_EQ(voiceNotes, starts ? 1 : 0);
        EXPECT_EQ(meetings, starts ? 1 : 0);
        // Needs a detected meeting in addition to the two conditions for the other starts.
        EXPECT_EQ(liveMeetings, starts && c.meeting ? 1 : 0);
        f.clock.advance(10s);
    }

    // The detected meeting ends between drawing and the click: nothing starts.
    CaptureFixture f;
    std::optional<QString> meeting = QStringLiteral("Teams");
    int liveMeetings = 0;
    RecordingMenuSection::Hooks hooks;
    hooks.liveMeeting = [&] {
        return meeting;
    };
    hooks.hasLibrary = [] {
        return true;
    };
    hooks.recordLiveMeeting = [&] {
        ++liveMeetings;
    };
    RecordingMenuSection section(*f.session, hooks);
    ASSERT_TRUE(section.showLiveMeeting());
    meeting.reset();
    // The section has to ask the hook again at the click. Had it relied on what it showed a moment
    // ago, it would start recording a meeting that is over.
    section.recordLiveMeeting();
    EXPECT_EQ(liveMeetings, 0);

    // Finish & Save saves only when finishing says so.
    f.enter(Phase::Recording);
    f.consentMissing = true;
    section.finishAndSave();
    // Busy shows that the recorder has stopped capturing although nothing is saved yet: the
    // recording waits in review for the consent.
    EXPECT_EQ(section.form(), RecordingMenuSection::Form::Busy);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.home->calls.empty());
    f.consentMissing = false;
    // The second call starts from that review, not from a running capture, and now goes straight
    // on to the save.
    section.finishAndSave();
    EXPECT_TRUE(waitUntil([&] { return f.home->calls.size() == 1; }));
}

// The section as status-area menu entries: what shows per form, and the
// entries act through the section.
TEST(RecordingMenuSection, MenuEntriesFollowTheFormAndAct) {
    CaptureFixture f;
    int voiceNotes = 0;
    bool library = false;
    RecordingMenuSection::Hooks hooks;
    hooks.hasLibrary = [&] {
        return library;
    };
    hooks.startVoiceNote = [&] {
        ++voiceNotes;
    };
    RecordingMenuSection section(*f.session, hooks);
    QMenu menu;
    // An entry that is not part of the section. It is handed to RecordingMenuActions along with
    // the menu, and shown() leaves it out.
    QAction *open = menu.addAction(QStringLiteral("Open Corvane"));
    RecordingMenuActions actions(section, menu, open);
    // Lists what a user would see of the section: hidden entries and separators are skipped, and a
    // disabled entry gets " (off)" so that one comparison covers both text and state.
    auto shown = [&] {
        QStringList texts;
        for (QAction *action : menu.actions()) {
            if (action->isVisible() && !action->isSeparator() && action != open) {
                texts.append(action->text() + (action->isEnabled() ? "" : " (off)"));
            }
        }
        return texts;
    };

    const QString voiceNote = section.voiceNoteText();
    EXPECT_EQ(shown(),
              QStringList({voiceNote + " (off)", QStringLiteral("Meeting \u00b7 All System Audio (off)")}));
    library = true;
    // The library flag is a plain variable that announces nothing, so the entries have to be
    // refreshed by hand. Changes of the recording below reach the menu without such a call.
    actions.refresh();
    actions.voiceNote()->trigger();
    EXPECT_EQ(voiceNotes, 1);

    f.enter(Phase::RequestingPermission);
    EXPECT_EQ(shown(), QStringList({QStringLiteral("Preparing audio capture\u2026 (off)")}));
    f.clock.advance(5s);
    ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == Phase::Recording; }));
    // The source name is a disabled entry that serves as a heading. The doubled ampersand is Qt's
    // way to show a single one in a menu; one alone would mark a shortcut letter, and text()
    // returns it as it was set.
    EXPECT_EQ(shown(), QStringList({QStringLiteral("USB Mic (off)"), QStringLiteral("Show Recorder"),
                                    QStringLiteral("Finish && Save")}));
    actions.showRecorder()->trigger();
    EXPECT_TRUE(f.panel->visible);
    // Keeps the save open until the clock moves 5 s, so the saving form can be looked at. It has
    // to be set before the finish entry starts the save.
    f.home->delay = 5s;
    actions.finish()->trigger();
    ASSERT_TRUE(f.session->isSaving());
    // The finish entry is gone while the save runs, so it cannot be triggered twice; the recorder
    // can still be brought up.
    EXPECT_EQ(shown(),
              QStringList({QStringLiteral("Saving recording\u2026 (off)"), QStringLiteral("Show Recorder")}));
    f.clock.advance(5s);
    ASSERT_TRUE(waitUntil([&] { return !f.session->isSaving(); }));
    EXPECT_EQ(f.home->calls.size(), 1u);
}

// Export copies the recording where the user chose and keeps it in place; a
// copy that fails says so in the review message.
TEST(FloatingRecorderViewModel, ExportCopiesTheRecordingAndSaysWhenItCannot) {
    FloatingFixture f;
    f.enter(Phase::Review);
    const QString source = f.recorder().filePath();
    {
        // Closed at the end of the inner block, so the bytes are on disk before they are copied.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("recorded audio");
    }
    QString suggested;
    QUrl answer;
    // Takes the place of the file dialog and answers at once. The answer is captured by reference,
    // so the second export below can be sent elsewhere by assigning a new URL.
    f.floating.chooseExportFile = [&](const QString &name, std::function<void(const QUrl &)> chosen) {
        suggested = name;
        chosen(answer);
    };
    const QString target = f.folder.filePath(QStringLiteral("Exported.m4a"));
    answer = QUrl::fromLocalFile(target);
    f.floating.chooseExport();
    EXPECT_EQ(suggested, QFileInfo(source).fileName());
    QFile exported(target);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), QByteArray("recorded audio"));
    EXPECT_TRUE(QFile::exists(source));
    // A successful export leaves the usual message, which makes the failure text below a real
    // change.
    EXPECT_EQ(f.floating.reviewMessage(),
              QStringLiteral("Recording stopped. Save it without opening the app."));

    // The folders in this path were not created, so the target cannot be opened and the copy
    // fails.
    answer = QUrl::fromLocalFile(f.folder.filePath(QStringLiteral("missing/folder/Exported.m4a")));
    f.floating.chooseExport();
    EXPECT_EQ(f.floating.reviewMessage(), QStringLiteral("Couldn\u2019t export the audio."));
}
