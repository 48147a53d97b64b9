/*
 * Drives the capture and import sheets through their real QML items and checks both what the sheet
 * shows and what the model behind it does. A click goes from a named item through the view model
 * to the session and its recorder, while the doubles decide how the microphone, the permission and
 * the import answer. Delayed steps wait on a manual clock, so a test can hold a passing state such
 * as preparing or saving, look at it, then advance the clock. Changes that arrive later are
 * awaited with waitUntil before they are checked. The tests also require that the screen gathered
 * no warnings.
 */
#include "RecordingUiFixture.h"

#include "home/UploadProgressTracker.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "recording_ui/AudioImportViewModel.h"
#include "services/PrivacyConsentManager.h"

#include "RecordingScreen.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// The QML modules are static plugins that nothing else here refers to by symbol. Without these
// imports the linker could drop them and the sheets' types would not be registered.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordingUiPlugin)

using namespace recording_ui_test;
using namespace std::chrono_literals;

// Walks one recording through its whole life in each colour scheme: ready, preparing, recording,
// paused, failed resume, consent question, review and saving. The fixture is made anew for each
// scheme, but within one pass every step builds on the phase the previous one left.
TEST(RecordingSheetsQml, CaptureSheetRecordsPausesReviewsAndSaves) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CaptureFixture f;
        // Holds the recorder in RequestingPermission until the clock is advanced by the same 2 s
        // below, which leaves time to check the preparing row.
        f.permissionDelay = 2s;
        Screen screen(dark);
        ASSERT_NE(screen.open("CaptureSheet", f.model.get(), QSize(760, 820)), nullptr)
            << screen.harness().errors().join('\n').toStdString();
        // A popup counts as opened only once its enter transition has ended, so the checks and the
        // grab below do not meet a half-shown sheet.
        ASSERT_TRUE(waitUntil([&] { return screen.sheet->property("opened").toBool(); }));
        EXPECT_EQ(screen.item("captureStatus")->property("text").toString(), QStringLiteral("Ready"));
        screen.grab(QStringLiteral("capture-ready"));

        // Meeting mode shows its hint; the missing microphone its note.
        screen.click("captureMode1");
        EXPECT_EQ(f.recorder().mode(), RecordingMode::Meeting);
        EXPECT_TRUE(screen.item("captureMeetingHint")->isVisible());
        screen.click("captureMode0");
        // The microphone has to be chosen while it is still listed. Unplugging it and refreshing
        // then leaves a choice whose device is gone, which is the case the note is for.
        f.model->selectMicrophone(1);
        f.devices.unplug(QStringLiteral("usb"));
        f.model->refreshMicrophones();
        settle();
        EXPECT_TRUE(screen.item("captureMicrophoneMissing")->isVisible());
        EXPECT_TRUE(
            screen.item("captureMicrophoneLabel")->property("text").toString().startsWith("Automatic"));

        // Start: preparing while the permission is asked.
        screen.click("captureStart");
        ASSERT_EQ(f.recorder().phase(), Phase::RequestingPermission);
        EXPECT_TRUE(screen.item("captureProgress")->isVisible());
        EXPECT_EQ(screen.item("captureProgress")->property("text").toString(),
                  QStringLiteral("Preparing audio capture\u2026"));
        EXPECT_FALSE(screen.item("captureMode0")->isVisible());
        f.clock.advance(2s);
        ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == Phase::Recording; }));
        // Feeds 70 meter readings. Since (i * 37) % 11 runs through 0 to 10 in a scattered order
        // (0, 4, 8, 1, ...), the power jumps between -30 and -5 and the grabbed waveform gets
        // varied levels.
        for (int i = 0; i < 70; ++i) {
            f.engine()->power = -30.0f + 25.0f * float((i * 37) % 11) / 10.0f;
            f.engine()->time = 0.08 * i + 62;
            f.tick();
        }
        settle();
        // The last pass has i = 69, so the engine time is 0.08 * 69 + 62 = 67.52 s. The clock
        // drops the fraction and shows 01:07.
        EXPECT_EQ(screen.item("captureClock")->property("text").toString(), QStringLiteral("01:07"));
        EXPECT_TRUE(screen.item("captureTitleInput") != nullptr);
        // Setting text from code does not emit textEdited, which Qt Quick reserves for edits by
        // the user. The signal is therefore raised by hand, or the session would not hear of the
        // new title.
        screen.item("captureTitleInput")->setProperty("text", QStringLiteral("Standup"));
        QMetaObject::invokeMethod(screen.item("captureTitleInput"), "textEdited");
        EXPECT_EQ(f.session->title(), QStringLiteral("Standup"));
        screen.grab(QStringLiteral("capture-recording"));
        // At the set size the title field and the action row are both in view, one above the other.
        EXPECT_TRUE(inView(screen.item("captureTitle"), screen.item("captureScroller")));
        // The two items may have different parents, so both edges are mapped to scene coordinates
        // before the title's bottom is compared with the button's top.
        EXPECT_LE(screen.item("captureTitle")
                      ->mapRectToScene(QRectF(0, 0, 1, screen.item("captureTitle")->height()))
                      .bottom(),
                  screen.item("captureFinish")->mapRectToScene(QRectF(0, 0, 1, 1)).top());

        screen.click("capturePause");
        EXPECT_EQ(f.recorder().phase(), Phase::Paused);
        screen.grab(QStringLiteral("capture-paused"));

        // Escape does not close the sheet while a recording exists.
        EXPECT_EQ(screen.sheet->property("closePolicy").toInt(), 0);

        // A failed resume shows in the error line.
        f.engine()->recordAnswer = false;
        screen.click("capturePause");
        EXPECT_TRUE(screen.item("captureError")->isVisible());
        settle();
        EXPECT_TRUE(inView(screen.item("captureError"), screen.item("captureScroller")));
        EXPECT_TRUE(inView(screen.item("captureTitle"), screen.item("captureScroller")));
        screen.grab(QStringLiteral("capture-error"));
        f.engine()->recordAnswer = true;

        // Finish with the consent missing: the question, then Continue & Save.
        f.consentMissing = true;
        // Finishing ends the recording even though the consent is missing: the phase is already
        // Review while the question is still open, and only the save is held back.
        screen.click("captureFinish");
        EXPECT_EQ(f.recorder().phase(), Phase::Review);
        // A popup is a QObject but not a QQuickItem, so alerts are looked up with object() and the
        // controls with item().
        auto *consent = screen.object("captureConsentAlert");
        ASSERT_TRUE(waitUntil([&] { return consent->property("opened").toBool(); }));
        screen.grab(QStringLiteral("capture-consent"));
        QMetaObject::invokeMethod(consent, "close"); // Escape: cancel
        ASSERT_TRUE(waitUntil([&] { return !shown(consent); }));
        settle();
        // Closing the alert without an answer has to clear the pending consent request as well,
        // and it leaves the recording in review for another try.
        EXPECT_FALSE(f.session->needsConsent());
        screen.grab(QStringLiteral("capture-review"));

        // Review: play and seek, then Save Note.
        screen.click("capturePlay");
        EXPECT_TRUE(f.recorder().isPlaying());
        screen.click("capturePlay");
        auto *slider = screen.item("capturePlaybackSlider");
        ASSERT_NE(slider, nullptr);
        // As with the title, a value set from code does not emit moved, the signal of a user's
        // drag. Raising it by hand is what makes the recorder seek to 3 s.
        slider->setProperty("value", 3.0);
        QMetaObject::invokeMethod(slider, "moved");
        EXPECT_DOUBLE_EQ(f.recorder().playbackTime(), 3.0);
        EXPECT_EQ(screen.item("capturePlaybackTime")->property("text").toString(), QStringLiteral("00:03"));

        f.consentMissing = false;
        // The import now takes 5 s of manual time, which keeps the session saving until the clock
        // is advanced. Meanwhile Discard has to be disabled, so the recording cannot be dropped in
        // the middle of its save.
        f.home->delay = 5s;
        screen.click("captureSaveNote");
        ASSERT_TRUE(f.session->isSaving());
        EXPECT_EQ(screen.item("captureProgress")->property("text").toString(),
                  QStringLiteral("Saving your recording\u2026"));
        EXPECT_FALSE(screen.item("captureDiscard")->isEnabled());
        screen.grab(QStringLiteral("capture-saving"));
        f.clock.advance(5s);
        ASSERT_TRUE(waitUntil([&] { return !shown(screen.sheet); }));
        // The cancelled consent round must not have imported anything, so one call is expected in
        // total, carrying the title typed during the recording.
        ASSERT_EQ(f.home->calls.size(), 1u);
        EXPECT_EQ(f.home->calls[0].title, QStringLiteral("Standup"));
        EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    }
}

// A meeting recording waits for the recorder's question: the sheet must show
// it, and its answer decides whether the recording starts.
TEST(RecordingSheetsQml, CaptureSheetAsksBeforeAMeetingRecording) {
    // The object name of the button that answers the question, and the phase the recorder must
    // reach after it.
    struct Case {
        const char *button;
        Phase phaseAfter;
    };
    for (const Case &c : {Case{"alertConfirm", Phase::Recording}, Case{"alertCancel", Phase::Ready}}) {
        SCOPED_TRACE(c.button);
        CaptureFixture f;
        // The model was built on a reference to the old session, so it has to go before that
        // session is replaced. The fixture's own session was made before the flag was set, which
        // is why both are built again.
        f.model.reset();
        f.askRealMeetingQuestion = true;
        f.session = f.makeSession();
        f.model = std::make_unique<CaptureViewModel>(*f.session, f.catalog.get(), f.home, &f.homeState);
        Screen screen(false);
        ASSERT_NE(screen.open("CaptureSheet", f.model.get(), QSize(760, 820)), nullptr)
            << screen.harness().errors().join('\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return screen.sheet->property("opened").toBool(); }));

        screen.click("captureMode1");
        screen.click("captureStart");
        ASSERT_EQ(f.recorder().phase(), Phase::RequestingPermission);
        auto *question = screen.object("captureMeetingConsentAlert");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(waitUntil([&] { return question->property("opened").toBool(); }));
        EXPECT_EQ(question->property("title").toString(),
                  QStringLiteral("Record microphone and all system audio?"));
        EXPECT_EQ(question->property("confirmText").toString(), QStringLiteral("Continue"));

        // The answer is searched for inside this question's content only, because the button names
        // are general ones that another alert in the sheet could also carry.
        QQuickItem *answer = findItem(qobject_cast<QQuickItem *>(question->property("contentItem").value<QObject *>()),
                                      QString::fromUtf8(c.button));
        ASSERT_NE(answer, nullptr);
        QMetaObject::invokeMethod(answer, "clicked");
        ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == c.phaseAfter; }))
            << "phase " << int(f.recorder().phase());
        ASSERT_TRUE(waitUntil([&] { return !shown(question); }));
        EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    }
}

// Starts from a stopped 10 s recording. Pressing Discard only opens the question; the recording is
// dropped and the sheet closes once the question emits confirmed.
TEST(RecordingSheetsQml, CaptureSheetDiscardsThroughItsQuestion) {
    CaptureFixture f;
    f.enter(Phase::Review);
    Screen screen(false);
    ASSERT_NE(screen.open("CaptureSheet", f.model.get(), QSize(760, 820)), nullptr);
    screen.click("captureDiscard");
    auto *question = screen.object("captureDiscardAlert");
    ASSERT_TRUE(waitUntil([&] { return question->property("opened").toBool(); }));
    QMetaObject::invokeMethod(question, "confirmed");
    ASSERT_TRUE(waitUntil([&] { return !shown(screen.sheet); }));
    EXPECT_EQ(f.recorder().phase(), Phase::Ready);
    EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
}

// Keyboard: Return runs the row's prominent button, Escape closes the sheet
// only while nothing would be lost, and Return typed in the title field never
// ends the recording.
TEST(RecordingSheetsQml, CaptureSheetReturnRunsTheDefaultButtonAndEscapeCloses) {
    CaptureFixture f;
    Screen screen(false);
    ASSERT_NE(screen.open("CaptureSheet", f.model.get(), QSize(760, 820)), nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen.sheet->property("opened").toBool(); }));
    // Keys are sent to the window rather than to an item, so they take the same route as real ones
    // and depend on which item has the focus.
    QQuickWindow *window = screen.harness().window();

    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return f.recorder().phase() == Phase::Recording; }));
    f.engine()->time = 4;
    f.tick();

    // Escape keeps a sheet that holds a recording.
    QTest::keyClick(window, Qt::Key_Escape);
    // Gives a wrongly accepted Escape time to take effect; checked at once, a sheet that is just
    // starting to close could still count as shown.
    settle();
    EXPECT_TRUE(shown(screen.sheet));

    QQuickItem *title = screen.item("captureTitleInput");
    ASSERT_NE(title, nullptr);
    title->forceActiveFocus();
    // QByteArray leaves out the literal's terminating zero, so exactly five letters are typed.
    // Looping over the literal itself would send a sixth, null character.
    for (const char letter : QByteArray("Retro")) {
        QTest::keyClick(window, letter);
    }
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    EXPECT_EQ(f.session->title(), QStringLiteral("Retro"));
    EXPECT_EQ(f.recorder().phase(), Phase::Recording);

    // Away from the field Return finishes and saves.
    screen.item("captureContent")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(screen.sheet); }));
    ASSERT_EQ(f.home->calls.size(), 1u);
    EXPECT_EQ(f.home->calls[0].title, QStringLiteral("Retro"));

    // A sheet without a recording closes on Escape.
    Screen second(false);
    // Reuses the model whose recording has just been saved, which also shows that the sheet can be
    // opened again and finds nothing left to protect.
    ASSERT_NE(second.open("CaptureSheet", f.model.get(), QSize(760, 820)), nullptr);
    ASSERT_TRUE(waitUntil([&] { return second.sheet->property("opened").toBool(); }));
    QTest::keyClick(second.harness().window(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(second.sheet); }));
    EXPECT_EQ(f.recorder().phase(), Phase::Ready);
    EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    EXPECT_TRUE(second.warnings.isEmpty()) << second.warnings.join('\n').toStdString();
}

// While the stopped engine completes the file the row shows that progress in
// place of Play and Save Note.
TEST(RecordingSheetsQml, CaptureSheetShowsTheFileBeingCompleted) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CaptureFixture f;
        f.enter(Phase::Recording);
        // Stands for the file the engine is still writing. It must be handed over before Finish is
        // clicked, and the recorder then stays in isFinishingFile until complete() is called.
        MainThreadCompletion file;
        f.engine()->heldFile = file;
        Screen screen(dark);
        ASSERT_NE(screen.open("CaptureSheet", f.model.get(), QSize(760, 820)), nullptr);
        // The missing consent keeps Finish from going straight on to a save. Cancelling the
        // question then leaves the sheet in review with the file still incomplete, the state this
        // test is about.
        f.consentMissing = true;
        screen.click("captureFinish");
        f.model->cancelConsent();
        ASSERT_TRUE(f.recorder().isFinishingFile());
        ASSERT_TRUE(waitUntil([&] { return !shown(screen.object("captureConsentAlert")); }));
        settle();
        EXPECT_TRUE(screen.item("captureProgress")->isVisible());
        EXPECT_EQ(screen.item("captureProgress")->property("text").toString(),
                  QStringLiteral("Finishing the audio file\u2026"));
        EXPECT_FALSE(screen.item("captureSaveNote")->isVisible());
        screen.grab(QStringLiteral("capture-finishing"));
        file.complete();
        ASSERT_TRUE(waitUntil([&] { return !f.recorder().isFinishingFile(); }));
        settle();
        EXPECT_FALSE(screen.item("captureProgress")->isVisible());
        EXPECT_TRUE(screen.item("captureSaveNote")->isVisible());
        EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
    }
}

// Opens the sheet twice over the same doubles: first with a file over the limits, which cannot be
// imported, then with one that fits and is imported under a running upload.
TEST(RecordingSheetsQml, ImportSheetShowsLimitProgressAndClosesOnSuccess) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The doubles are declared before the models and screens that are given references to
        // them, so they are destroyed after them.
        ManualClock clock;
        FixedConfig config;
        config.config = ConfigList{};
        MemoryDefaults defaults;
        PrivacyConsentManager consent(defaults, config, QStringLiteral("1.0"));
        UploadProgressTracker uploads;
        FakeHomeState homeState;
        auto home = std::make_shared<FakeImport>(clock, QStringLiteral("/nowhere"));
        AudioImportLimits::Details measured{150 * 1048576LL, 95 * 60.0};
        AudioImportViewModel model(home, &homeState, QStringLiteral("/music/Quarterly review call.m4a"),
                                   config, consent, uploads);
        // The measurement is captured by reference. When the second model takes a copy of this
        // function, it therefore reads the smaller values assigned to measured by then.
        model.measureFile = [&](QString) -> QCoro::Task<AudioImportLimits::Details> {
            co_return measured;
        };

        {
            // The inner scope destroys the first screen before the second one opens, and while its
            // model is still alive.
            Screen screen(dark);
            ASSERT_NE(screen.open("AudioImportSheet", &model, QSize(640, 520)), nullptr)
                << screen.harness().errors().join('\n').toStdString();
            ASSERT_TRUE(waitUntil([&] { return model.details().has_value(); }));
            settle();
            EXPECT_TRUE(screen.item("audioImportNotice")->isVisible());
            EXPECT_FALSE(screen.item("audioImportButton")->isEnabled());
            screen.grab(QStringLiteral("import-limit"));
            EXPECT_TRUE(screen.warnings.isEmpty()) << screen.warnings.join('\n').toStdString();
        }

        // A file within the limits, imported while its upload runs.
        AudioImportViewModel fitting(home, &homeState, QStringLiteral("/music/Quarterly review call.m4a"),
                                     config, consent, uploads);
        // 48,000,000 bytes and 1830 s (30.5 minutes), against 157,286,400 bytes and 95 minutes
        // before. The values are set before the sheet opens, so no measurement sees the old ones.
        measured = {48 * 1000 * 1000LL, 1830.0};
        fitting.measureFile = model.measureFile;
        Screen second(dark);
        ASSERT_NE(second.open("AudioImportSheet", &fitting, QSize(640, 520)), nullptr);
        ASSERT_TRUE(waitUntil([&] { return fitting.importEnabled(); }));
        home->delay = 5s;
        second.click("audioImportButton");
        ASSERT_TRUE(fitting.working());
        // The import double is given no upload id, so the test reports the progress itself. The
        // sheet picks it up from the shared tracker while the 5 s import is still waiting.
        const QUuid upload = QUuid::createUuid();
        uploads.begin(upload);
        uploads.update(upload, 0.37);
        settle();
        EXPECT_TRUE(second.item("audioImportProgress")->isVisible());
        EXPECT_EQ(second.item("audioImportProgressLabel")->property("text").toString(),
                  UploadProgressTracker::label(std::optional<double>(0.37)));
        second.grab(QStringLiteral("import-progress"));
        clock.advance(5s);
        ASSERT_TRUE(waitUntil([&] { return !shown(second.sheet); }));
        // Both models share this home double, so a count of one also shows that the sheet over the
        // limits imported nothing.
        EXPECT_EQ(home->calls.size(), 1u);
        EXPECT_TRUE(second.warnings.isEmpty()) << second.warnings.join('\n').toStdString();
    }
}
