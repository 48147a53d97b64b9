/*
 * Drives the floating recorder and the notch row through recording, saving, failure and discard,
 * checking the visible QML items against the session's state. A test puts a CaptureFixture into a
 * phase, builds a view model over its session and loads a small QML body with that model into a
 * Screen. Clicks then go from QML through the model to the session, and the assertions read back
 * both ends. Saves are held open with a delay on the home double and released by advancing the
 * fixture's clock, so the saving state can be inspected.
 */
#include "RecordingScreen.h"

#include "capture/MeetingConsentQuestion.h"
#include "capture/RecordingSession.h"
#include "recording_ui/FloatingRecorderViewModel.h"
#include "recording_ui/RecordingNotchRowModel.h"

#include <gtest/gtest.h>

using namespace recording_ui_test;
using namespace std::chrono_literals;

namespace {

// The floating recorder at its window's size on a desktop-like backdrop.
const QByteArray floatingBody = "Rectangle { anchors.fill: parent; color: Theme.colors.background }\n"
                                "FloatingRecorder { id: sheet; model: host.model; x: 24; y: 24; width: 410; "
                                "height: host.model.panelHeight }";

// The notch row on the notch's black, as wide as the notch draws it.
const QByteArray notchBody =
    "Rectangle { x: 20; y: 20; width: 400; height: 56; radius: 18; color: \"black\"\n"
    "  NotchRecordingRow { id: sheet; model: host.model; reduceMotion: true\n"
    "                      anchors.fill: parent; anchors.leftMargin: 18; anchors.rightMargin: 18 } }";

// Feeds a repeatable run of meter readings, one tick per reading. Power and time are set before
// the tick so that the two belong to the same step.
void fillLevels(CaptureFixture &f, int count) {
    for (int i = 0; i < count; ++i) {
        // Since 37 leaves 4 modulo 11, the factor runs 0, 4, 8, 1, 5 and so on through 0 to 10
        // before repeating. Power thus jumps between -30 and -5 instead of rising evenly.
        f.engine()->power = -30.0f + 25.0f * float((i * 37) % 11) / 10.0f;
        // Starts past one minute so the clock text has a minutes part. With 40 readings the last
        // is 62 + 0.08 * 39 = 65.12 seconds, which the recorder shows as 01:05.
        f.engine()->time = 0.08 * i + 62;
        f.tick();
    }
}

} // namespace

// Walks one recording through the panel's whole life, once per colour scheme with a fresh fixture.
// The steps build on each other: the title typed while expanded must still be there for the second
// save.
TEST(RecordingControlsQml, FloatingRecorderCompactExpandedSavingAndReview) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CaptureFixture f;
        FloatingRecorderViewModel model(*f.session);
        f.enter(Phase::Recording);
        fillLevels(f, 40);
        // Declared after the fixture and the model, so it is destroyed first and the QML never
        // outlives the objects it is bound to.
        Screen screen(dark);
        // The window fits the expanded panel with its margin of 24 on both sides: 410 + 48 = 458
        // wide and 270 + 48 = 318 high. The compact panel of 118 leaves the rest as backdrop.
        ASSERT_NE(screen.openBody(floatingBody, &model, QSize(458, 318)), nullptr)
            << screen.harness().errors().join('\n').toStdString();
        EXPECT_EQ(screen.item("floatingRecorder")->height(), 118);
        EXPECT_EQ(screen.item("floatingClock")->property("text").toString(), QStringLiteral("01:05"));
        EXPECT_FALSE(screen.item("floatingStatus")->isVisible());
        screen.grab(QStringLiteral("floating-compact"));

        // Pause keeps the compact layout; the chevron expands it.
        screen.click("floatingPause");
        EXPECT_EQ(f.recorder().phase(), Phase::Paused);
        screen.click("floatingPause");
        EXPECT_EQ(f.recorder().phase(), Phase::Recording);
        screen.click("floatingExpand");
        EXPECT_EQ(screen.item("floatingRecorder")->height(), 270);
        screen.item("floatingTitleInput")->setProperty("text", QStringLiteral("Design review"));
        // Setting the text from code does not emit textEdited, which Qt Quick keeps for edits by
        // the user, so the signal is raised by hand to carry the title to the session.
        QMetaObject::invokeMethod(screen.item("floatingTitleInput"), "textEdited");
        EXPECT_EQ(f.session->title(), QStringLiteral("Design review"));
        EXPECT_TRUE(screen.item("floatingStatusLine")->isVisible());
        EXPECT_TRUE(screen.item("floatingLocalNotice")->isVisible());
        screen.grab(QStringLiteral("floating-expanded"));

        // Finish: saving while the import runs, the footer disabled.
        f.home->delay = 5s;
        // The delay has to be in place before this click. The save then stays pending until the
        // clock is advanced, however long the checks and the grab take.
        screen.click("floatingFinish");
        ASSERT_TRUE(f.session->isSaving());
        settle();
        EXPECT_TRUE(screen.item("floatingSaving")->isVisible());
        EXPECT_FALSE(screen.item("floatingDiscard")->isEnabled());
        screen.grab(QStringLiteral("floating-saving"));

        // A failed save leaves the review with the session's error and Save Note.
        f.home->succeeds = false;
        f.home->error = QStringLiteral("Couldn\u2019t reach the library.");
        // The failing result is set up before the clock moves, while the save is still waiting.
        // Advancing by the full delay lets it end without five real seconds passing.
        f.clock.advance(5s);
        ASSERT_TRUE(waitUntil([&] { return !f.session->isSaving(); }));
        settle();
        EXPECT_EQ(screen.item("floatingMessage")->property("text").toString(),
                  QStringLiteral("Couldn\u2019t reach the library."));
        EXPECT_TRUE(screen.item("floatingExport")->isVisible());
        screen.grab(QStringLiteral("floating-review"));
        f.home->succeeds = true;
        // With no delay the retry can finish without another clock advance.
        f.home->delay = 0s;
        screen.click("floatingSaveNote");
        ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == Phase::Ready; }));
        // One call is the failed save and the other the retry, whose title shows that the failure
        // did not lose the user's edit.
        EXPECT_EQ(f.home->calls.size(), 2u);
        EXPECT_EQ(f.home->calls[1].title, QStringLiteral("Design review"));
        EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    }
}

// Answers the discard question both ways in one run: cancelling must leave the review untouched
// and the question able to open again, and confirming must return the recorder to ready.
TEST(RecordingControlsQml, FloatingRecorderDiscardsThroughItsQuestion) {
    CaptureFixture f;
    FloatingRecorderViewModel model(*f.session);
    f.enter(Phase::Review);
    Screen screen(false);
    ASSERT_NE(screen.openBody(floatingBody, &model, QSize(458, 318)), nullptr);
    screen.click("floatingDiscard");
    auto *question = screen.object("floatingDiscardAlert");
    // The click only starts the opening; the popup reports opened a little later, so the answer
    // waits for it.
    ASSERT_TRUE(waitUntil([&] { return question->property("opened").toBool(); }));
    QMetaObject::invokeMethod(question, "cancelled");
    settle();
    // The model's flag has to fall back on cancel, as the second click below relies on asking
    // afresh.
    EXPECT_FALSE(model.confirmDiscard());
    EXPECT_EQ(f.recorder().phase(), Phase::Review);
    screen.click("floatingDiscard");
    ASSERT_TRUE(waitUntil([&] { return question->property("opened").toBool(); }));
    QMetaObject::invokeMethod(question, "confirmed");
    EXPECT_EQ(f.recorder().phase(), Phase::Ready);
    EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
}

// A meeting started the way the menu bar and the meeting prompt start it (no
// capture panel open) waits on the recorder's own question: the floating
// recorder must come forward and ask it, and the answer either starts the
// recording or returns to ready with the panel gone.
TEST(RecordingControlsQml, FloatingRecorderAsksTheMeetingQuestionOfAMeetingStartedElsewhere) {
    // One answer to the question: the button to press, the phase it must lead to, and whether the
    // panel stays visible.
    struct Case {
        const char *button;
        Phase phaseAfter;
        bool panelAfter;
    };
    for (const Case &c : {Case{"alertConfirm", Phase::Recording, true}, Case{"alertCancel", Phase::Ready, false}}) {
        SCOPED_TRACE(c.button);
        CaptureFixture f;
        f.model.reset();
        f.askRealMeetingQuestion = true;
        // The session is made again after the flag is set, and the view model comes after that
        // because it holds on to the session it is given.
        f.session = f.makeSession();
        FloatingRecorderViewModel model(*f.session);
        // The task is kept rather than run to its end here, since it cannot finish until the
        // question is answered further down.
        QCoro::Task<void> starting = f.session->start(f.home, true, RecordingMode::Meeting);
        ASSERT_TRUE(waitUntil([&] { return f.recorder().meetingConsent()->asking(); }));
        EXPECT_TRUE(f.panel->visible);

        Screen screen(false);
        ASSERT_NE(screen.openBody(floatingBody, &model, QSize(458, 318)), nullptr)
            << screen.harness().errors().join('\n').toStdString();
        auto *question = screen.object("floatingMeetingConsentAlert");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(waitUntil([&] { return question->property("opened").toBool(); }));
        EXPECT_EQ(question->property("title").toString(), QStringLiteral("Record microphone and all system audio?"));
        EXPECT_EQ(question->property("message").toString(), MeetingConsentQuestion::message());
        EXPECT_EQ(question->property("confirmText").toString(), QStringLiteral("Continue"));
        EXPECT_EQ(question->property("cancelText").toString(), QStringLiteral("Cancel"));
        screen.grab(QStringLiteral("floating-meeting-question"));

        // The search starts at this popup's own content, so a button with the same name in another
        // alert cannot be picked by mistake.
        QQuickItem *answer = findItem(qobject_cast<QQuickItem *>(question->property("contentItem").value<QObject *>()),
                                      QString::fromUtf8(c.button));
        ASSERT_NE(answer, nullptr);
        QMetaObject::invokeMethod(answer, "clicked");
        ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == c.phaseAfter; }))
            << "phase " << int(f.recorder().phase());
        // Runs the started task to its end before the panel is checked, so whatever start still
        // does after the answer has been done.
        runSync(std::move(starting));
        EXPECT_EQ(f.panel->visible, c.panelAfter);
        ASSERT_TRUE(waitUntil([&] { return !shown(question); }));
        EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    }
}

// Follows the notch row from plain recording to hover, to the stop confirmation and to the saving
// line, in both colour schemes.
TEST(RecordingControlsQml, NotchRowRecordingHoverConfirmStopAndSaving) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CaptureFixture f;
        f.enter(Phase::Recording);
        fillLevels(f, 40);
        RecordingNotchRowModel row(*f.session, &f.clock);
        Screen screen(dark);
        // The 400 by 56 notch sits 20 in from each edge, which gives the window of 440 by 96.
        ASSERT_NE(screen.openBody(notchBody, &row, QSize(440, 96)), nullptr)
            << screen.harness().errors().join('\n').toStdString();
        EXPECT_FALSE(screen.item("notchStop")->isVisible());
        screen.grab(QStringLiteral("notch-recording"));

        // Hover is set on the model instead of moving a pointer, so the result does not depend on
        // where the mouse is.
        row.setHovering(true);
        settle();
        EXPECT_TRUE(screen.item("notchStop")->isVisible());
        screen.grab(QStringLiteral("notch-hover"));

        screen.click("notchStop");
        EXPECT_TRUE(screen.item("notchConfirmStop")->isVisible());
        EXPECT_FALSE(screen.item("notchMeter")->isVisible());
        // The first click only asks. The recording must go on until the confirming click, even
        // though the confirmation has taken the meter's place.
        EXPECT_EQ(f.recorder().phase(), Phase::Recording);
        screen.grab(QStringLiteral("notch-confirm-stop"));

        // The session shows the save of a recording in the notch as the saving line.
        f.session->showInNotch = [](std::function<void()>) {
            return true;
        };
        // Called once the hook above is in place and before the stop is confirmed, so the recorder
        // is already surfaced in the notch when the save begins.
        f.session->surfaceRecorder();
        f.home->delay = 5s;
        screen.click("notchConfirmStop");
        ASSERT_TRUE(f.session->isSaving());
        settle();
        EXPECT_TRUE(screen.item("notchSavingLine")->isVisible());
        screen.grab(QStringLiteral("notch-saving"));
        f.clock.advance(5s);
        ASSERT_TRUE(waitUntil([&] { return !f.session->isSaving(); }));
        // Stop and its confirmation are two clicks but must lead to a single save.
        EXPECT_EQ(f.home->calls.size(), 1u);
        EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    }
}
