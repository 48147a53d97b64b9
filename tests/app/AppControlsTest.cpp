// The app as main assembles it (the default sessions, the app's own
// composition) under a private X server and session bus: controls that reach
// another part of the app only through that composition.

#include "app/AppModelShell.h"
#include "app/CorvaneApp.h"
#include "app/model/AppModel.h"
#include "app/model/AppModelParts.h"
#include "app/model/DictationSessionAdapter.h"
#include "app/model/MeetingDetectionAdapter.h"
#include "app/model/MeetingPromptSlot.h"
#include "app/model/RecordingSessionAdapter.h"
#include "capture/RecordingSession.h"
#include "dictation/DictationSession.h"
#include "dictation_ui/DictationOverlayModel.h"
#include "dictation_ui/DictationOverlays.h"
#include "library/LibrarySchema.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/sounds/CanberraEventSoundPlayer.h"
#include "platform/store/StoreContainer.h"
#include "platform/ui/Theme.h"
#include "platform/windows/FloatingWindow.h"
#include "recording_ui/RecordingPanelController.h"
#include "services/SystemPermissionManager.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsWindowModel.h"

#include "RunSync.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Start-up answers without awaiting anything, so these tests need no server and go straight on to
// the app's own composition. No signed-out account is reported.
struct ReadyStartup : StartupServing {
    QCoro::Task<StartupOutcome> run() override { co_return StartupOutcome::ready(); }
    QCoro::Task<void> warmUp() override { co_return; }
    std::optional<qint64> signedOutUserID() const override { return std::nullopt; }
};

// The app over its default parts, as main makes it, with libraries in `libraries`.
std::unique_ptr<CorvaneApp> makeDefaultApp(const QString &libraries) {
    // The folder path is captured by value here and again in openLibrary, because the model keeps
    // that function long after this call has returned.
    return std::make_unique<CorvaneApp>([libraries] {
        AppModelOptions options;
        options.startupService = std::make_unique<ReadyStartup>();
        // This hook and the next do nothing, so launching neither resets nor removes stored data.
        options.resetIfServerChanged = [] {
            return false;
        };
        options.removePendingAccountData = [](std::optional<qint64>) {
        };
        // Every account gets a folder of its own: user 7's library is 7/Library.store below the
        // temporary folder.
        options.openLibrary = [libraries](qint64 userID) {
            return StoreContainer::open(libraries + QStringLiteral("/%1/Library.store").arg(userID),
                                        LibrarySchema::accountSchema());
        };
        // makeDefault supplies the real sessions. The tests below cast to those concrete types, so
        // a swapped default part fails there.
        return std::make_unique<AppModelShell>(
            std::make_unique<AppModel>(AppModelParts::makeDefault(), std::move(options)));
    });
}

// The desktop's settings portal with GNOME's animation switch, on a connection
// of its own (as in its own process); it can announce a change.
class AnimationsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit AnimationsPortal(bool animations) : m_animations(animations) {}
    // A named connection stays registered with Qt after the last QDBusConnection copy is gone, so
    // it is closed by name. The service name goes first, so that callers stop finding the portal
    // before its object disappears.
    ~AnimationsPortal() override {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("animations-portal"));
    }
    // The object is registered before the name, so whoever sees the service appear can call it at
    // once. The result is false if either step fails, for instance when another process owns the
    // name.
    bool up() {
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // The stored value changes before the signal goes out, so a client that answers the signal
    // with a Read gets the same value.
    void setAnimations(bool on) {
        m_animations = on;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The signal carries group, key and value, with the value wrapped in one variant, unlike
        // the reply of Read.
        signal << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
               << QVariant::fromValue(QDBusVariant(on));
        m_bus.send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key) {
        if (group == QLatin1String("org.gnome.desktop.interface") &&
            key == QLatin1String("enable-animations")) {
            // Read in the settings portal answers with a variant inside a variant, so a client has
            // to unwrap twice to reach the bool.
            return QDBusVariant(QVariant::fromValue(QDBusVariant(m_animations)));
        }
        // Once an error reply has been sent, Qt ignores the slot's return value, so the empty one
        // below never reaches the caller.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }

private:
    // A connection name of its own gives the portal its own address on the bus, apart from the
    // shared sessionBus() connection.
    QDBusConnection m_bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("animations-portal"));
    bool m_animations;
};

} // namespace

// The request is made on a permission manager the app does not own, so it arrives only if the app
// listens beyond its own objects.
TEST(AppStartControls, OpenSettingsForAccessibilityLeadsToTheDictationSetup) {
    QTemporaryDir libraries;
    std::unique_ptr<CorvaneApp> app = makeDefaultApp(libraries.path());
    ASSERT_TRUE(app->launch({}));
    // The settings window, the onboarding page and the home checklist each ask
    // a permission manager of their own.
    SystemPermissionManager permissions(JsonFileDefaults::standard());
    // Gives nullopt while the window is missing, hidden or without its model, so the waits below
    // just keep polling. The model is looked up anew each time, since closing may replace the
    // window.
    const auto shownTab = [&]() -> std::optional<int> {
        QQuickWindow *settings = app->settingsWindow();
        auto *model =
            settings && settings->isVisible() ? settings->findChild<SettingsWindowModel *>() : nullptr;
        return model ? std::optional(model->selection()) : std::nullopt;
    };

    // From a closed settings window, and from one open on another tab.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open on General" : "closed");
        if (open) {
            // Selecting General first means that Dictation can only come from the request, not
            // from the round before.
            app->openSettings();
            app->settingsWindow()->findChild<SettingsWindowModel *>()->setSelection(
                int(SettingsTab::General));
            ASSERT_EQ(shownTab(), int(SettingsTab::General));
        }
        permissions.openSettings(Permission::Accessibility);
        ASSERT_TRUE(waitUntil([&] { return shownTab() == int(SettingsTab::Dictation); }))
            << "no desktop page grants it: the dictation setup says what is missing";
        app->settingsWindow()->close();
        // Deferred deletions are carried out now, so the second round does not meet remains of the
        // closed window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    app->mainWindow()->close();
}

TEST(AppStartControls, DictationSoundsPlayThroughTheDesktopsSoundTheme) {
    QTemporaryDir libraries;
    std::unique_ptr<CorvaneApp> app = makeDefaultApp(libraries.path());
    ASSERT_TRUE(app->launch({}));
    auto *dictation = dynamic_cast<DictationSessionAdapter *>(app->appModel().dictationSession());
    ASSERT_NE(dictation, nullptr);
    // Casting the address gives null for another player type, where casting the reference would
    // throw. The check is on the wiring; no sound is played.
    EXPECT_NE(dynamic_cast<CanberraEventSoundPlayer *>(&dictation->session().soundPlayer()), nullptr);
    app->mainWindow()->close();
}

TEST(AppStartControls, TheDesktopsReducedMotionReachesEveryPartThatAnimates) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus (dbus-run-session missing?)";
    }
    // The portal is up with animations off before the app launches, and it sends no signal until
    // later. The first wait therefore tests the value read at start, the second the change signal.
    AnimationsPortal portal(false);
    ASSERT_TRUE(portal.up());
    QTemporaryDir libraries;
    std::unique_ptr<CorvaneApp> app = makeDefaultApp(libraries.path());
    ASSERT_TRUE(app->launch({}));

    // The parts that animate: the dictation overlays (and their windows), the
    // meeting cards, the floating recorder's window.
    ASSERT_NE(app->dictationOverlays(), nullptr);
    DictationOverlayModel &overlays = app->dictationOverlays()->model();
    // A cast to a reference throws on a mismatch, while the pointer casts around it give null and
    // are asserted.
    auto &shell = dynamic_cast<AppModelShell &>(app->appModel());
    auto *meetings = dynamic_cast<MeetingDetectionAdapter *>(shell.model().meetingDetection());
    ASSERT_NE(meetings, nullptr);
    auto *slot = dynamic_cast<MeetingPromptSlot *>(meetings->promptHost());
    ASSERT_NE(slot, nullptr);
    auto *recording = dynamic_cast<RecordingSessionAdapter *>(app->appModel().recordingSession());
    ASSERT_NE(recording, nullptr);
    // The panel comes from the session's own factory, so its window is set up the way the app
    // would do it.
    std::unique_ptr<RecordingPanel> panel = recording->session().makePanel(recording->session());
    auto *recorder = dynamic_cast<RecordingPanelController *>(panel.get());
    ASSERT_NE(recorder, nullptr);

    // The switch is inverted on its way: animations false must give true in all four places.
    // Comparing them as one list makes the wait end only when they agree.
    const auto reduced = [&] {
        return QList<bool>{Theme::shared()->reduceMotion(), overlays.reduceMotion(), slot->reduceMotion(),
                           recorder->window().reduceMotion()};
    };
    ASSERT_TRUE(waitUntil([&] {
        return reduced() == QList<bool>{true, true, true, true};
    })) << "GNOME's animations are off";
    portal.setAnimations(true);
    ASSERT_TRUE(waitUntil([&] {
        return reduced() == QList<bool>{false, false, false, false};
    })) << "and back on";
    app->mainWindow()->close();
}

#include "AppControlsTest.moc"
