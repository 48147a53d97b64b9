/*
 * Plugs real recording and dictation sessions into AppModel and checks how they affect each other:
 * each refuses to start while the other runs, and a recording or a meeting prompt appears in the
 * dictation notch. buildAtHome() signs in, hands both adapters to the model and opens Home; tests
 * then act through the model, the shortcut or the shell sessions. Time has two sources that tests
 * move separately: the fixture's clock drives delays and sampling, while engineSeconds is the
 * length that the fake microphone reports.
 */
#include "AppModelFixture.h"

#include "app/ShellDictationSession.h"
#include "app/ShellRecordingSession.h"
#include "app/model/DictationSessionAdapter.h"
#include "app/model/LibraryHomeModel.h"
#include "app/model/MeetingDetectionAdapter.h"
#include "app/model/MeetingPromptSlot.h"
#include "app/model/MicrophoneDictationRecorder.h"
#include "app/model/RecordingSessionAdapter.h"
#include "capture/RecordingImporting.h"
#include "capture/RecordingSession.h"
#include "capture/SleepWatcher.h"
#include "dictation/DictationInsertion.h"
#include "dictation/DictationSession.h"
#include "dictation/SimulatedDictationBackend.h"
#include "meetings/MeetingCard.h"
#include "meetings/MeetingPromptController.h"
#include "platform/desktop/MemoryAccessibilityReader.h"
#include "platform/desktop/MemoryGlobalInputMonitor.h"
#include "platform/desktop/MemoryWindowFocusReader.h"
#include "platform/desktop/SessionLockState.h"
#include "platform/sounds/MemoryEventSoundPlayer.h"
#include "services/FakePermissionManager.h"

#include "dictation_ui/DictationNotchController.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationOverlaySizing.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "recording_ui/RecordingNotchRowModel.h"

#include "QStringPrinter.h"
#include "QmlHarness.h"
#include "RunSync.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// The modules are linked in statically; these references keep their plugins in the program, so
// that the QML imports in the notch scene resolve.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_DictationUiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordingUiPlugin)

using namespace std::chrono_literals;

namespace {

// A microphone engine that records as long as it is told to, for as long as `seconds` says.
class LoopbackEngine : public RecordingEngine {
public:
    // Keeps a pointer and not a value, so that a test can change the length while a recording
    // runs. The number must outlive the engine.
    explicit LoopbackEngine(const double *seconds) : m_seconds(seconds) {}
    double currentTime() override { return *m_seconds; }
    bool isRecording() override { return m_recording; }
    std::optional<QString> failure() override { return std::nullopt; }
    // Sets the flag and returns it, so starting always succeeds.
    bool record() override { return m_recording = true; }
    void pause() override { m_recording = false; }
    void stop() override { m_recording = false; }
    void updateMeters() override {}
    float averagePower(int) override { return -30.0f; }
    std::optional<QString> microphoneName() const override { return std::nullopt; }
    std::optional<RecordingNotice> notice() const override { return std::nullopt; }

private:
    const double *m_seconds;
    bool m_recording = false;
};

// Answers the microphone permission request without waiting for anything, so recording is not held
// up by a prompt.
QCoro::Task<bool> grant() {
    co_return true;
}

// A home model that also takes finished recordings.
class ImportingHome : public HomeModelProtocol, public RecordingImporting {
public:
    QCoro::Task<int> uploadPendingRecordings() override { co_return 0; }
    QCoro::Task<bool> importAudio(QString, std::optional<QString>) override { co_return true; }
    std::optional<QString> actionError() const override { return std::nullopt; }
    void clearActionError() override {}
};

class ImportingHomes : public HomeModelFactory {
public:
    std::shared_ptr<HomeModelProtocol> makeHomeModel(QSharedPointer<StoreContainer>) override {
        return std::make_shared<ImportingHome>();
    }
};

// The real recording and dictation sessions behind the app's adapters, over
// in-memory engines, input, focus and a simulated dictation service.
class SessionWiringTest : public AppModelFixture {
protected:
    // Switched on before a test builds its sessions, so that they find dictation enabled from the
    // start.
    SessionWiringTest() { defaults.set(QStringLiteral("mac.dictation.enabled"), true); }

    RecordingSession::Collaborators recordingCollaborators() {
        RecordingSession::Collaborators collaborators;
        collaborators.recorder = microphone();
        collaborators.consentNeeded = [] {
            return false;
        };
        collaborators.defaults = &defaults;
        collaborators.analytics = &analytics;
        return collaborators;
    }

    // Used for both the recording and the dictation microphone. Each gets engines of its own, but
    // all of them read the same engineSeconds, so changing it moves whichever session is
    // recording.
    MicrophoneRecorder::Collaborators microphone() {
        MicrophoneRecorder::Collaborators collaborators;
        collaborators.requestPermission = &grant;
        collaborators.makeRecorder = [this](const QString &) {
            return std::unique_ptr<RecordingEngine>(std::make_unique<LoopbackEngine>(&engineSeconds));
        };
        // The UUID gives each recording a path of its own in the temporary folder. LoopbackEngine
        // itself writes no audio there.
        collaborators.makeFilePath = [this](const QString &prefix) {
            return files.filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".m4a");
        };
        // Sampling waits on the test clock, so a new engineSeconds is noticed only once a test
        // advances it.
        collaborators.sleeper = &clock;
        collaborators.analytics = &analytics;
        return collaborators;
    }

    std::unique_ptr<DictationSession> dictationSession() {
        DictationSession::Parts parts;
        parts.backend = std::make_unique<SimulatedDictationBackend>(files.path(), 1s, clock);
        auto recorder = std::make_unique<MicrophoneDictationRecorder>(microphone());
        // Taken before the move below, after which the local pointer is null. The session owns the
        // recorder; this pointer only looks at it.
        dictationRecorder = recorder.get();
        parts.recorder = std::move(recorder);
        parts.shortcut = &shortcut;
        parts.insertion = &insertion;
        parts.defaults = &defaults;
        parts.sleeper = &clock;
        parts.sounds = std::make_shared<MemoryEventSoundPlayer>();
        parts.track = [](const AnalyticsEvent &) {
        };
        parts.screens = [] {
            return QList<DictationScreen>{{QStringLiteral("primary"), QRect(0, 0, 1920, 1080), true}};
        };
        // The point lies inside the single 1920 by 1080 screen given above, so the pointer and the
        // screen agree.
        parts.pointer = [] {
            return QPointF(10, 10);
        };
        parts.sleepWatcher = &sleepWatcher;
        parts.isOnline = [] {
            return true;
        };
        parts.permissions = std::make_shared<FakePermissionManager>();
        return std::make_unique<DictationSession>(std::move(parts));
    }

    // Signed in at home, with both sessions plugged in.
    void buildAtHome() {
        auto recordingPart = std::make_unique<RecordingSessionAdapter>(
            std::make_unique<RecordingSession>(recordingCollaborators()));
        auto dictationPart = std::make_unique<DictationSessionAdapter>(dictationSession());
        // The raw pointers are taken while the adapters are still at hand, because both are moved
        // into the model's parts a few lines below. They do not own the sessions.
        recordingSession = &recordingPart->session();
        dictation = &dictationPart->session();
        AppModelParts parts;
        parts.recordingSession = std::move(recordingPart);
        parts.dictationSession = std::move(dictationPart);
        parts.homeModels = std::make_shared<ImportingHomes>();
        // Signing in comes before the build and before enterLibrary(), which without a user id
        // would lead to Authentication.
        signIn(42);
        buildWith(std::move(parts));
        model->enterLibrary(false);
        // A failed ASSERT leaves only this helper and not the calling test, which would then go on
        // with the model as it is.
        ASSERT_EQ(model->route(), AppModel::Route::Home);
    }

    // Holds the dictation key past the hold delay and the start sound.
    void holdDictationKey() {
        // The key stays down when this returns; a test that needs it released calls onHold(false)
        // itself. The delay decides that the press is a hold, and the pause lets the start sound
        // finish before recording begins.
        shortcut.onHold(true);
        clock.advance(DictationSession::kHoldDelay);
        clock.advance(DictationSession::kStartSoundPause);
    }

    QTemporaryDir files;
    double engineSeconds = 0.5;
    // The order of declaration matters from here on: the shortcut takes the monitor, and the
    // insertion takes the windows, accessibility and lock objects, so each has to be constructed
    // before its user.
    MemoryGlobalInputMonitor monitor;
    DictationShortcut shortcut{monitor};
    MemoryWindowFocusReader windows;
    MemoryAccessibilityReader accessibility;
    MemorySessionLockState lock;
    DictationInsertion insertion{windows, accessibility, lock, DictationPasteTransport(), clock};
    SleepWatcher sleepWatcher;
    // These three stay null until buildAtHome() has run.
    RecordingSession *recordingSession = nullptr;
    DictationSession *dictation = nullptr;
    MicrophoneDictationRecorder *dictationRecorder = nullptr;
};

TEST_F(SessionWiringTest, ARunningRecordingRefusesDictationAndARunningDictationRefusesRecording) {
    buildAtHome();
    EXPECT_EQ(dictation->userID(), std::optional<qint64>(42)) << "the home route names the account";
    auto *shellRecording = dynamic_cast<ShellRecordingSession *>(model->recordingSession());
    auto *shellDictation = dynamic_cast<ShellDictationSession *>(model->dictationSession());
    ASSERT_NE(shellRecording, nullptr);
    ASSERT_NE(shellDictation, nullptr);

    model->startRecording(AppModel::RecordingMode::VoiceNote);
    // Starting a recording is asynchronous, so the test waits for the capture instead of checking
    // at once. On a failure the session's own error text is printed.
    ASSERT_TRUE(waitUntil([&] { return recordingSession->isCapturing(); }))
        << recordingSession->errorText().toStdString();
    EXPECT_TRUE(shellRecording->isCapturing());
    EXPECT_TRUE(model->isRecordingBusy());

    holdDictationKey();
    EXPECT_EQ(dictation->phase(), DictationSession::Phase::Failed);
    EXPECT_EQ(dictation->message(), QStringLiteral("Finish your voice note or meeting before dictating."));
    // The refusal comes before the microphone is touched: the dictation's recorder is still ready
    // and never started.
    EXPECT_EQ(dictationRecorder->phase(), DictationRecorder::Phase::ready);
    // Releasing the key and cancelling clears the failed attempt, so that the next hold begins as
    // a new press.
    shortcut.onHold(false);
    dictation->cancel();

    shellRecording->discard();
    // Checked with ASSERT because the rest depends on it: a recording still running would refuse
    // the dictation again.
    ASSERT_FALSE(model->isRecordingBusy());
    holdDictationKey();
    ASSERT_EQ(dictation->phase(), DictationSession::Phase::Recording) << dictation->message().toStdString();
    EXPECT_EQ(dictationRecorder->phase(), DictationRecorder::Phase::recording);
    EXPECT_TRUE(shellDictation->isBusy());

    model->startRecording(AppModel::RecordingMode::Meeting);
    // The refusal arrives asynchronously too, so the test waits for the error text. The session
    // must not be left busy after it.
    ASSERT_TRUE(waitUntil([&] { return !recordingSession->errorText().isEmpty(); }));
    EXPECT_EQ(recordingSession->errorText(),
              QStringLiteral("Finish or discard your dictation before starting a recording."));
    EXPECT_FALSE(recordingSession->isBusy());

    // A recording running into the notch appears as the dictation's notch row.
    shellDictation->cancel();
    ASSERT_FALSE(dictation->isBusy());
    // Besides not being busy, the dictation must hold no unfinished recording, since the refusal
    // above asks to finish or discard it.
    ASSERT_FALSE(dictation->hasPendingRecording());
    model->startRecording(AppModel::RecordingMode::VoiceNote);
    ASSERT_TRUE(waitUntil([&] { return recordingSession->isCapturing(); }))
        << recordingSession->errorText().toStdString();
    EXPECT_TRUE(recordingSession->inNotch());
    // Both sides give the same view, so the notch shows the recording's own row and not a copy
    // made for the dictation.
    EXPECT_EQ(dictation->notchActivityView(), model->recordingSession()->notchRowView());
    shellRecording->discard();
    EXPECT_FALSE(dictation->hasNotchActivity());
}

TEST_F(SessionWiringTest, DictationStopsItselfAfterTwoMinutes) {
    buildAtHome();
    holdDictationKey();
    ASSERT_EQ(dictation->phase(), DictationSession::Phase::Recording);

    // The limit follows the length reported by the engine and not the time that passed on the
    // clock, which moves by only one sampling interval per step. At 119.9 seconds the sample
    // changes nothing; at 120 the next one stops the dictation.
    engineSeconds = 119.9;
    clock.advance(MicrophoneRecorder::sampleInterval);
    EXPECT_EQ(dictation->phase(), DictationSession::Phase::Recording);
    engineSeconds = 120;
    clock.advance(MicrophoneRecorder::sampleInterval);
    EXPECT_TRUE(dictation->stoppedAtLimit());
    EXPECT_EQ(dictation->phase(), DictationSession::Phase::Processing);
    // Stopping at the limit ends like a normal stop: the recorder holds a file for review, and the
    // session goes on to process it.
    EXPECT_EQ(dictationRecorder->phase(), DictationRecorder::Phase::review);
    EXPECT_TRUE(dictationRecorder->fileURL().has_value());
}

TEST_F(SessionWiringTest, MeetingCardsReachTheDictationPromptSlot) {
    buildAtHome();
    // The controller shows its cards through this slot, which passes them on to the dictation
    // session. Declared in this order, the slot outlives the controller that uses it.
    MeetingPromptSlot slot(*dictation);
    MeetingPromptController prompts(slot, clock);
    const MeetingApp zoom{QStringLiteral("zoom"), QStringLiteral("Zoom"), std::nullopt};
    int starts = 0;
    MeetingDetectedActions actions;
    actions.start = [&] {
        ++starts;
    };
    // Unwraps a card from the variant in which the session keeps its views. An invalid variant or
    // another kind of object gives null.
    const auto cardOf = [](const QVariant &view) {
        return qobject_cast<MeetingCard *>(view.value<QObject *>());
    };

    prompts.showDetected(zoom, actions);
    ASSERT_TRUE(dictation->hasPrompt());
    EXPECT_EQ(slot.promptID(), prompts.promptID());
    MeetingCard *pill = cardOf(dictation->promptView());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->form(), MeetingCard::Form::PillDetected);
    EXPECT_EQ(pill->subtitle(), QStringLiteral("Zoom \u00B7 now"));
    // One prompt carries three cards: the pill, the notch card and the smaller peek card. Each has
    // its own form and a size that must match what the session is told.
    EXPECT_EQ(dictation->pillPrompt()->size, pill->size());
    ASSERT_TRUE(dictation->pillPrompt()->notch);
    const NotchPrompt &notch = *dictation->pillPrompt()->notch;
    ASSERT_NE(cardOf(notch.view), nullptr);
    EXPECT_EQ(cardOf(notch.view)->form(), MeetingCard::Form::NotchDetected);
    EXPECT_EQ(notch.size.width(), MeetingCard::kNotchWidth);
    ASSERT_TRUE(notch.peek.has_value());
    EXPECT_EQ(cardOf(notch.peek->view)->form(), MeetingCard::Form::NotchPeek);
    EXPECT_EQ(notch.peek->size, MeetingCard::kPeekSize);
    EXPECT_EQ(dictation->overlay(), DictationSession::Overlay::Notch) << "the prompt brings the notch up";
    // The card's countdown is the controller's.
    clock.advance(MeetingPromptController::tickInterval);
    EXPECT_DOUBLE_EQ(cardOf(notch.view)->remaining(), prompts.countdown()->remaining());
    EXPECT_LT(cardOf(notch.view)->remaining(), 1.0);
    // Pressing start on the card has to reach the action passed to showDetected(), which raises
    // the counter.
    pill->start();
    EXPECT_EQ(starts, 1);

    // A flash card shows in the notch only and gives the meeting card back afterwards.
    prompts.flashRecordingStarted(recordingSession, MeetingPrompt::Glow::flashAccent);
    ASSERT_TRUE(dictation->hasPrompt());
    EXPECT_TRUE(dictation->pillPrompt()->notchOnly);
    // A prompt for the notch only has no pill view, so the variant is invalid here; the card is
    // read from the notch part instead.
    EXPECT_FALSE(dictation->promptView().isValid());
    EXPECT_EQ(dictation->pillPrompt()->notch->glow, NotchGlow::flash(NotchGlow::Tone::accent));
    EXPECT_EQ(cardOf(dictation->pillPrompt()->notch->view)->form(), MeetingCard::Form::RecordingStarted);
    EXPECT_EQ(dictation->pillPrompt()->notch->size, MeetingCard::kFlashSize);
    // Once the flash time is over, the meeting card that was covered returns without another call
    // to showDetected().
    clock.advance(MeetingPromptController::flashDuration);
    ASSERT_NE(cardOf(dictation->promptView()), nullptr);
    EXPECT_EQ(cardOf(dictation->promptView())->form(), MeetingCard::Form::PillDetected);

    prompts.dismiss();
    EXPECT_FALSE(dictation->hasPrompt());
    // Still 1: neither the flash nor the dismissal ran the start action again.
    EXPECT_EQ(starts, 1);
}

TEST_F(SessionWiringTest, TheDefaultPartsAreAllPresentAndReachTheShell) {
    AppModelParts parts = AppModelParts::makeDefault();
    ASSERT_NE(parts.recordingSession, nullptr);
    ASSERT_NE(parts.dictationSession, nullptr);
    EXPECT_NE(dynamic_cast<ShellRecordingSession *>(parts.recordingSession.get()), nullptr);
    EXPECT_NE(dynamic_cast<ShellDictationSession *>(parts.dictationSession.get()), nullptr);
    EXPECT_NE(parts.firstDownloads, nullptr);
    // A null pointer or another kind of factory fails this cast, so the line checks both the
    // presence and the type.
    EXPECT_NE(std::dynamic_pointer_cast<LibraryHomeModels>(parts.homeModels), nullptr);
    EXPECT_TRUE(parts.forgetSyncedPushToken);
    EXPECT_TRUE(parts.removeAllNotifications);
    ASSERT_TRUE(parts.makeMeetingDetection);
    EXPECT_NE(parts.makeMeetingDetection(parts.recordingSession.get(), parts.dictationSession.get()),
              nullptr);
    // Detection needs the desktop's own sessions to show its prompts and start recordings.
    FakeRecordingSession fakeRecording(journal);
    // The factory returns null, rather than a detection that cannot work, when the recording
    // session is another implementation or the dictation session is absent.
    EXPECT_EQ(parts.makeMeetingDetection(&fakeRecording, parts.dictationSession.get()), nullptr);
    EXPECT_EQ(parts.makeMeetingDetection(parts.recordingSession.get(), nullptr), nullptr);
}

} // namespace

namespace {

// Searches depth first, starting with the item itself, and returns the first match. It walks the
// visual children, which also reaches items that are not QObject children of their parent. A null
// start gives null.
QQuickItem *findItem(QQuickItem *from, const QString &name) {
    if (!from || from->objectName() == name) {
        return from;
    }
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The notch overlay as the app shows it, drawn twice its size on a desktop backdrop.
const QByteArray notchScene =
    "import QtQuick\nimport Corvane.Ui\nimport Corvane.DictationUi\n"
    "Rectangle {\n  required property DictationOverlayModel overlay\n"
    "  color: Theme.colors.background\n"
    "  DictationNotch { model: overlay; width: parent.width / 2; height: parent.height / 2; "
    "scale: 2; transformOrigin: Item.TopLeft }\n}\n";

} // namespace

TEST_F(SessionWiringTest, RunningRecordingShowsItsRowInTheNotchOverlay) {
    buildAtHome();
    model->startRecording(AppModel::RecordingMode::VoiceNote);
    ASSERT_TRUE(waitUntil([&] { return recordingSession->isCapturing(); }))
        << recordingSession->errorText().toStdString();
    ASSERT_TRUE(recordingSession->inNotch());
    // The clock text is made from this length: 75 seconds are 1 minute and 15 seconds, shown as
    // 01:15. The advance that follows lets the recorder take the sample.
    engineSeconds = 75;
    clock.advance(MicrophoneRecorder::sampleInterval);

    auto *row = qobject_cast<RecordingNotchRowModel *>(dictation->notchActivityView().value<QObject *>());
    ASSERT_NE(row, nullptr) << "the notch gets the recording row's card, not a name";

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        MemoryDefaults themeDefaults;
        FakeColorSchemeSource desktop(dark ? DesktopColorScheme::PreferDark : DesktopColorScheme::PreferLight);
        Theme theme(&themeDefaults, &desktop, [] { return false; });
        // Shared before the scene is loaded, because the scene reads its colours from Theme. It is
        // a local of this pass, so the shared pointer is reset to null at the end of the loop
        // body.
        Theme::setShared(&theme);
        // Declared outside the inner block, so that warnings raised while the scene is torn down
        // are still collected and checked.
        QStringList warnings;
        {
            // Outlives the view drawn from it.
            DictationOverlayModel overlay;
            QmlHarness harness;
            UiKit::prepare(harness.engine());
            // Connected before the scene is loaded, or the warnings from loading it would be
            // missed.
            QObject::connect(&harness.engine(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError> &list) {
                for (const QQmlError &warning : list) {
                    warnings.append(warning.toString());
                }
            });
            overlay.setReduceMotion(true);
            overlay.setDark(dark);
            overlay.attach(dictation, [] { return true; });
            ASSERT_EQ(overlay.notchContent(), DictationOverlayModel::NotchContent::Activity);
            const QSizeF housing(DictationNotchController::kHousing);
            const QSizeF content =
                DictationOverlaySizing::notchContentSize(overlay.state(), false, false, housing);
            overlay.setNotchShape(content, housing.height());
            // The margins are added at normal size and the sum is then doubled, because the scene
            // draws the notch at scale 2 in an item half as large as the window. Content of 300 by
            // 40, for example, gives 400 by 84 and a window of 800 by 168.
            const QSize window = (QSizeF(content.width() + 12 + 88, content.height() + 44) * 2).toSize();
            QObject *root = harness.loadData(notchScene, {{QStringLiteral("overlay"), QVariant::fromValue(&overlay)}},
                                             window);
            ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
            QQuickItem *scene = harness.window()->contentItem();

            auto *foreign = qobject_cast<QQuickItem *>(findItem(scene, QStringLiteral("notchForeign")));
            ASSERT_NE(foreign, nullptr);
            // The row may appear in its host only after a few turns of the event loop, so the test
            // waits for it before looking up the parts inside.
            ASSERT_TRUE(waitUntil([&] { return findItem(foreign, QStringLiteral("notchRecordingRow")); }))
                << warnings.join('\n').toStdString();
            QQuickItem *clockText = findItem(foreign, QStringLiteral("notchClock"));
            ASSERT_NE(clockText, nullptr);
            EXPECT_TRUE(clockText->isVisible());
            EXPECT_EQ(clockText->property("text").toString(), QStringLiteral("01:15"));
            // The stop button exists before the pointer arrives but is hidden, so the later check
            // shows a change of visibility and not of creation.
            EXPECT_FALSE(findItem(foreign, QStringLiteral("notchStop"))->isVisible());
            const QString shots = QStringLiteral(CORVANE_APP_MODEL_SCREENS "/recording_ui/");
            // Saving an image does not create missing folders, so the path is made first.
            QDir().mkpath(shots);
            const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
            EXPECT_TRUE(harness.window()->grabWindow().save(shots + "notch-overlay-recording" + suffix));

            // The pointer over the notch reaches the row: its buttons come up.
            overlay.setHovering(true);
            EXPECT_TRUE(row->hovering());
            ASSERT_TRUE(waitUntil([&] { return findItem(foreign, QStringLiteral("notchStop"))->isVisible(); }));
            EXPECT_TRUE(harness.window()->grabWindow().save(shots + "notch-overlay-hover" + suffix));
            // The same row model serves both passes, since the recording keeps running. Hovering
            // is switched off again so that the dark pass starts with the buttons hidden.
            overlay.setHovering(false);
            EXPECT_FALSE(row->hovering());
        }
        Theme::setShared(nullptr);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // The recording ends: the row leaves the notch.
    dynamic_cast<ShellRecordingSession *>(model->recordingSession())->discard();
    EXPECT_FALSE(dictation->hasNotchActivity());
}
