/*
 * Runs meeting detection from end to end on an X11 desktop. A recorder process opens a stream on
 * the private sound server, the source reports it, and detection hands a card to PillHost, which
 * shows it in the real pill window. A simulated click starts a recording session, and ending the
 * process brings the ended card, which is saved as a picture. Detection runs on the system clock,
 * but the session runs on the fixture's clock, which the test has to advance itself. The parts
 * hold pointers to one another, so the order of teardown matters.
 */
#include "PulseTestEnvironment.h"
#include "RecorderFixture.h"
#include "RunSync.h"

#include "capture/RecordingSession.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationPillController.h"
#include "meetings/LinuxAppAliases.h"
#include "meetings/LinuxRunningApplications.h"
#include "meetings/MeetingCards.h"
#include "meetings/MeetingDetection.h"
#include "meetings/MeetingPromptController.h"
#include "meetings/MeetingPromptHost.h"
#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/audio/PulseMicrophoneUseSource.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "platform/windows/FloatingWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Statically linked QML plugins have to be imported by the executable; without these lines the
// engine can't find the modules the pill and its cards come from.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_DictationUiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MeetingsPlugin)

using namespace recorder_test;
using namespace std::chrono_literals;

namespace {

// Searches depth first and returns the first match, or null for a null start or an unknown name.
// It walks the visual children, because an item's place in the scene can differ from its QObject
// parent.
QQuickItem *findItem(QQuickItem *from, const QString &name) {
    if (!from) {
        return nullptr;
    }
    if (from->objectName() == name) {
        return from;
    }
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The dictation session's slot as far as the pill shows it: the prompt's
// cards go into the overlays' state and the real pill window shows them.
class PillHost : public MeetingPromptHost {
public:
    PillHost(QQmlEngine &engine, Defaults &defaults) : pill(engine, model, defaults) {}

    void showPrompt(const MeetingPrompt &prompt) override {
        // A prompt shown again under the same id keeps its cards object, so the pill isn't handed
        // a new one for each update.
        if (!cards || cards->id() != prompt.id) {
            // The model's state still refers to the old cards until setState() below, so they are
            // set aside here and not destroyed. The next prompt with a new id releases them.
            retired = std::move(cards);
            cards = std::make_unique<MeetingCards>(prompt);
        }
        DictationOverlayState state;
        state.shortcutReady = true;
        state.prompt = cards->pillPrompt();
        model.setState(state);
        pill.update();
    }
    void dismissPrompt(const QUuid &id) override {
        // A dismissal for a prompt that has already been replaced carries the old id and must not
        // hide the current card.
        if (model.state().prompt && model.state().prompt->id == id) {
            DictationOverlayState state;
            state.shortcutReady = true;
            model.setState(state);
            pill.hide();
        }
    }
    std::optional<QUuid> promptID() const override {
        return model.state().prompt ? std::optional<QUuid>(model.state().prompt->id) : std::nullopt;
    }
    // These fixed answers mean that nothing holds a countdown, and without a notch the cards have
    // to appear in the floating pill.
    bool isDictationIdle() const override { return true; }
    bool isPointerOverOverlay() const override { return false; }
    bool isNotchPeeking() const override { return false; }
    bool canUseNotch() const override { return false; }

    // Gives null while the pill is hidden, even if its items still exist, so a wait for a card
    // can't be met by leftovers in an invisible window.
    QQuickItem *shown(const char *name) const {
        return pill.isVisible() ? findItem(pill.window().contentItem(), QString::fromUtf8(name)) : nullptr;
    }

    // The cards outlive the pill that shows them.
    std::unique_ptr<MeetingCards> retired;
    std::unique_ptr<MeetingCards> cards;
    // Has to stay above the pill, which takes the model in its constructor.
    DictationOverlayModel model;
    DictationPillController pill;
};

} // namespace

// A process named like a call application records from the private sound
// server's microphone: the detected card comes up in the floating pill, its
// Start button starts a meeting recording, and closing the stream brings the
// ended card.
TEST(MeetingPromptsDesktopIntegration, AMicrophoneStreamOfACallAppBringsTheCardsAndRecords) {
    REQUIRE_PRIVATE_PULSEAUDIO();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP()
            << "needs the X11 platform: "
            << qEnvironmentVariable("CORVANE_X11_UNAVAILABLE", QStringLiteral("not on X11")).toStdString();
    }
    // The helper: the sound server's recorder under the call application's name.
    QTemporaryDir bin;
    const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
    ASSERT_FALSE(pacat.isEmpty());
    const QString zoomBinary = bin.path() + QStringLiteral("/zoom");
    ASSERT_TRUE(QFile::copy(pacat, zoomBinary));
    // Sets the owner's execute bit explicitly, since the copy is started as a program below.
    QFile::setPermissions(zoomBinary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    MemoryDefaults defaults;
    FakeColorSchemeSource desktop;
    Theme theme(&defaults, &desktop, [] { return false; });
    Theme::setShared(&theme);
    QQmlEngine engine;
    UiKit::prepare(engine);
    QStringList warnings;
    // Problems in QML are normally only logged. Collecting them lets the test fail at the end if
    // the cards caused one.
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError> &list) {
        for (const QQmlError &warning : list) {
            warnings.append(warning.toString());
        }
    });

    RecorderFixture f;
    std::unique_ptr<RecordingSession> session = f.makeSession();
    auto home = std::make_shared<FakeImport>(f.clock, f.folder.path() + "/Audio");
    PulseMicrophoneUseSource source(&LinuxAppAliases::bundleIdentifier);
    LinuxRunningApplications applications;
    auto host = std::make_unique<PillHost>(engine, defaults);
    host->pill.window().setReduceMotion(true);

    MeetingDetection::Dependencies deps;
    deps.recording = session.get();
    deps.promptHost = host.get();
    deps.defaults = &defaults;
    deps.microphoneUse = &source;
    deps.applications = &applications;
    // The stream comes from a real process in real time, so detection needs the system clock and
    // sleeper and not the fixture's manual clock.
    deps.clock = &SystemClock::shared();
    deps.sleeper = &SystemSleeper::shared();
    deps.analytics = &f.analytics;
    deps.ownPid = qint32(QCoreApplication::applicationPid());
    auto detection = std::make_unique<MeetingDetection>(deps);
    // Holds the task that start() returns after the callback is over. It stays empty until the
    // Start button is clicked.
    std::optional<QCoro::Task<void>> starting;
    detection->startRecording = [&] {
        starting.emplace(session->start(home, false, RecordingMode::Meeting));
    };
    detection->setAvailable(true);
    // Monitoring is on before the call process exists, so the test sees the stream arrive and
    // doesn't just find it at the start.
    detection->updateMonitoring();
    ASSERT_TRUE(detection->isMonitoring());

    QProcess call;
    // The recorder writes raw audio to its standard output. Nobody reads it here, and QProcess
    // would otherwise keep buffering it in memory.
    call.setStandardOutputFile(QProcess::nullDevice());
    call.start(zoomBinary, {QStringLiteral("--record"), QStringLiteral("--raw"), QStringLiteral("-d"),
                            QStringLiteral("mic")});
    ASSERT_TRUE(call.waitForStarted(5000));

    // The detector holds a meeting 2 s before it reports it.
    ASSERT_TRUE(waitUntil([&] { return host->shown("meetingStart") != nullptr; }, 20s))
        << "no detected card in the pill";
    EXPECT_EQ(detection->prompt().content()->meeting.key, QStringLiteral("us.zoom.xos"));
    EXPECT_EQ(host->shown("meetingSubtitle")->property("text").toString(), QStringLiteral("Zoom \u00B7 now"));
    EXPECT_TRUE(host->pill.window().isExposed() || host->pill.window().isVisible());
    QQuickItem *start = host->shown("meetingStart");
    // The click needs a position in the window, so the button's centre is mapped from its own
    // coordinates to the scene.
    const QPointF centre = start->mapToScene(QPointF(start->width() / 2, start->height() / 2));
    QTest::mouseClick(&host->pill.window(), Qt::LeftButton, {}, centre.toPoint());

    // The recording session starts a meeting recording; the prompt goes.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Starting the recording waits on the fixture's clock, which stands still by itself.
            // Each check moves it on by 10 ms, or the session could wait until the limit.
            f.clock.advance(10ms);
            return session->isCapturing();
        },
        20s))
        << session->errorText().toStdString();
    EXPECT_EQ(session->recorder()->mode(), RecordingMode::Meeting);
    EXPECT_FALSE(detection->prompt().content().has_value());

    // The call ends: after 5 s without it the ended card offers to finish.
    call.terminate();
    ASSERT_TRUE(call.waitForFinished(5000));
    ASSERT_TRUE(waitUntil([&] { return host->shown("meetingEndedPrompt") != nullptr; }, 30s))
        << "no ended card in the pill";
    EXPECT_TRUE(host->shown("meetingButtonFinish") != nullptr);
    // The card fades in.
    ASSERT_TRUE(waitUntil([&] { return host->shown("pillPrompt")->opacity() == 1.0; }));
    // Taken only after the fade is over; earlier the picture would show a half-transparent card.
    const QImage picture = host->pill.window().grabWindow();
    const QString path = QStringLiteral(CORVANE_MEETINGS_SCREENS "/meetings/desktop-ended-card.png");
    // QImage::save() doesn't create folders, so the target folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(picture.save(path));

    // Detection goes first because it holds plain pointers to the session and the host. The host
    // and its pill window follow, and the shared theme is cleared only when no card is left to use
    // it.
    detection.reset();
    session->discard();
    host.reset();
    Theme::setShared(nullptr);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}
