/*
 * Checks how permission states are worked out from two inputs: what the platform probes find and
 * whether the permission was requested before, a flag kept in the defaults. The fixture wires a
 * real SystemPermissionManager and AnalyticsManager to fake probes, in-memory defaults and a
 * recording client, so a test sets the fakes, runs the manager's task with runSync and reads back
 * the result, the flag and the recorded calls. A separate test holds the probes' answers behind a
 * timer, so that the manager can be destroyed while its tasks are still suspended.
 */
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/core/AppNotices.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/permissions/FakePermissionProbes.h"
#include "services/AnalyticsManager.h"
#include "services/L10n.h"
#include "services/SystemPermissionManager.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Status = PermissionStatus;

// The member order matters: C++ builds members as declared, and `analytics` takes `client` while
// `manager` takes `defaults`, `probes` and `analytics`. Destruction runs in reverse, so the
// manager goes first. The shared pointers let a test change the fakes after they were handed over.
class PermissionsFixture : public ::testing::Test {
protected:
    PermissionsFixture()
        : probes(std::make_shared<FakePermissionProbes>()),
          client(std::make_shared<RecordingAnalyticsClient>()),
          analytics(QStringLiteral("phc_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG"),
                    QUrl("https://ingest.example"), client),
          manager(defaults, probes, analytics) {}

    MemoryDefaults defaults;
    std::shared_ptr<FakePermissionProbes> probes;
    std::shared_ptr<RecordingAnalyticsClient> client;
    AnalyticsManager analytics;
    SystemPermissionManager manager;
};

// Shortens the tables below. FakePermissionProbes has a member also called `audio`, which hides
// this function inside GatedProbes, so `co_return audio` there returns the state and not this
// helper.
AudioSourceState audio(bool server, bool input, bool monitor) {
    return {server, input, monitor};
}

// Probes that answer once their gate fires, as the sound server answers from its thread.
struct GatedProbes : FakePermissionProbes {
    QCoro::Task<AudioSourceState> audioSources() override {
        // Suspends until the next timeout; one that fired before this await would be missed, so
        // the gate must be started after the ask. The state is read on resuming, not at the time
        // of the call.
        co_await qCoro(&gate, &QTimer::timeout);
        co_return audio;
    }
    QCoro::Task<bool> notificationServerAnswers() override {
        co_await qCoro(&gate, &QTimer::timeout);
        co_return notificationServer;
    }
    // Stays idle until a test starts it, which keeps the probes unanswered for as long as the test
    // needs.
    QTimer gate;
};

} // namespace

TEST(Permission, RawValuesFlagKeysAndLabels) {
    struct Case {
        Permission permission;
        const char *raw;
        const char *key;
    };
    // The flag key cannot be built from the raw value: SystemAudio is "systemAudio" as a raw
    // value, but its key ends in "screenRecording".
    const Case cases[] = {
        {Permission::Microphone, "microphone", "mac.permission.requested.microphone"},
        {Permission::SystemAudio, "systemAudio", "mac.permission.requested.screenRecording"},
        {Permission::Notifications, "notifications", "mac.permission.requested.notifications"},
        {Permission::Accessibility, "accessibility", "mac.permission.requested.accessibility"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(permissionRawValue(c.permission), c.raw);
        EXPECT_EQ(permissionFromRawValue(c.raw), c.permission);
        EXPECT_EQ(permissionRequestedKey(c.permission), c.key);
    }
    // The ending of the SystemAudio flag key is not accepted as a raw value; an unknown text gives
    // an empty optional, not some default permission.
    EXPECT_FALSE(permissionFromRawValue("screenRecording").has_value());

    L10n::useTableDirectory({});
    // The labels do not mirror the enum names: NotDetermined reads "Not Allowed", and Denied names
    // the next step, "Open Settings".
    EXPECT_EQ(permissionStatusLabel(Status::NotDetermined), "Not Allowed");
    EXPECT_EQ(permissionStatusLabel(Status::Authorized), "Allowed");
    EXPECT_EQ(permissionStatusLabel(Status::Denied), "Open Settings");
}

TEST_F(PermissionsFixture, StatusFromProbesAndRequestedFlags) {
    struct Case {
        const char *what;
        Permission permission;
        AudioSourceState audio;
        bool notificationServer;
        DisplayAccess display;
        bool requestedBefore;
        Status expected;
    };
    // {wayland, x11, xtest, xinput, xwayland}
    const DisplayAccess x11WithXTest{false, true, true, true, false};
    const DisplayAccess x11WithoutXTest{false, true, false, true, false};
    const DisplayAccess x11WithoutXInput{false, true, true, false, false};
    const DisplayAccess xwayland{true, true, true, true, true};
    const DisplayAccess wayland{true, false, false, false, false};
    const DisplayAccess noDisplay{};
    // What is found wins over the flag: a present monitor is Authorized even when asked before.
    // When it is absent, the flag decides between NotDetermined and Denied. Two rows are Denied
    // without ever having been asked: no sound server, and Wayland without XWayland. Accessibility
    // on X11 needs both XTest and XInput, as leaving out either one takes the authorization away.
    const Case cases[] = {
        {"mic present",
         Permission::Microphone,
         audio(true, true, false),
         false,
         {},
         false,
         Status::Authorized},
        {"mic missing, never asked",
         Permission::Microphone,
         audio(true, false, true),
         false,
         {},
         false,
         Status::NotDetermined},
        {"mic missing, asked",
         Permission::Microphone,
         audio(true, false, true),
         false,
         {},
         true,
         Status::Denied},
        {"no sound server, never asked",
         Permission::Microphone,
         audio(false, false, false),
         false,
         {},
         false,
         Status::Denied},
        {"monitor present",
         Permission::SystemAudio,
         audio(true, false, true),
         false,
         {},
         true,
         Status::Authorized},
        {"no monitor, never asked",
         Permission::SystemAudio,
         audio(true, true, false),
         false,
         {},
         false,
         Status::NotDetermined},
        {"no monitor, asked",
         Permission::SystemAudio,
         audio(true, true, false),
         false,
         {},
         true,
         Status::Denied},
        {"notification server", Permission::Notifications, {}, true, {}, true, Status::Authorized},
        {"no notification server, never asked",
         Permission::Notifications,
         {},
         false,
         {},
         false,
         Status::NotDetermined},
        {"no notification server, asked", Permission::Notifications, {}, false, {}, true, Status::Denied},
        {"x11 with xtest", Permission::Accessibility, {}, false, x11WithXTest, true, Status::Authorized},
        {"x11 without xtest, never asked",
         Permission::Accessibility,
         {},
         false,
         x11WithoutXTest,
         false,
         Status::NotDetermined},
        {"no display, asked", Permission::Accessibility, {}, false, noDisplay, true, Status::Denied},
        {"x11 without xinput, asked",
         Permission::Accessibility,
         {},
         false,
         x11WithoutXInput,
         true,
         Status::Denied},
        // The X11 applications under XWayland are within reach.
        {"xwayland", Permission::Accessibility, {}, false, xwayland, false, Status::Authorized},
        {"wayland without xwayland, never asked",
         Permission::Accessibility,
         {},
         false,
         wayland,
         false,
         Status::Denied},
    };
    for (const auto &c : cases) {
        // Each row sets all three probe answers and the flag, because the fixture is shared by the
        // whole loop and a leftover value would decide the next row. The flag is also written when
        // false, so a stored false has to count as never asked.
        probes->audio = c.audio;
        probes->notificationServer = c.notificationServer;
        probes->display = c.display;
        defaults.set(permissionRequestedKey(c.permission), c.requestedBefore);
        EXPECT_EQ(runSync(manager.status(c.permission)), c.expected) << c.what;
    }
}

TEST_F(PermissionsFixture, RequestSetsTheFlagAndReportsMicrophoneAndNotificationsOnly) {
    // A sound server without input or monitor, and X11 without XTest: before a request these give
    // NotDetermined, as in the status table. The Denied expected below therefore shows that the
    // result is worked out with the flag already set.
    probes->audio = audio(true, false, false);
    probes->notificationServer = true;
    probes->display = {false, true, false};
    struct Case {
        Permission permission;
        Status expected;
        // nullopt means that the request must not record an analytics call at all.
        std::optional<QVariantMap> event;
    };
    const Case cases[] = {
        {Permission::Microphone, Status::Denied,
         QVariantMap{{"permission", "microphone"}, {"granted", false}}},
        {Permission::SystemAudio, Status::Denied, std::nullopt},
        {Permission::Notifications, Status::Authorized,
         QVariantMap{{"permission", "notifications"}, {"granted", true}}},
        {Permission::Accessibility, Status::Denied, std::nullopt},
    };
    for (const auto &c : cases) {
        // Drops the calls of the previous row, so that the count below belongs to this request
        // alone.
        client->calls.clear();
        EXPECT_EQ(runSync(manager.request(c.permission)), c.expected)
            << permissionRawValue(c.permission).toStdString();
        EXPECT_TRUE(defaults.boolValue(permissionRequestedKey(c.permission)));
        if (c.event) {
            // Fatal on purpose: the next lines index the first call, which must exist.
            ASSERT_EQ(client->calls.size(), 1);
            EXPECT_EQ(client->calls[0].name, "permission_result");
            EXPECT_EQ(client->calls[0].properties, c.event);
        } else {
            EXPECT_TRUE(client->calls.isEmpty());
        }
    }
    // The flag outlives the manager: a new one over the same defaults still says denied.
    SystemPermissionManager later(defaults, probes, analytics);
    // With a sound server but no monitor, a manager that kept the flag only in its own memory
    // would answer NotDetermined here.
    EXPECT_EQ(runSync(later.status(Permission::SystemAudio)), Status::Denied);
}

TEST_F(PermissionsFixture, OpenSettingsPicksTheDesktopPaneOrTheDictationSetup) {
    QObject observer;
    int setupRequests = 0;
    // AppNotices is one instance for the whole process, while the callback captures the local
    // counter by reference, so it must not be called once this test has returned.
    AppNotices::instance().observe(AppNotices::OpenDictationSetupRequested, &observer,
                                   [&](const QVariantMap &) { ++setupRequests; });
    manager.openSettings(Permission::Microphone);
    manager.openSettings(Permission::SystemAudio);
    manager.openSettings(Permission::Notifications);
    // Microphone and system audio share the Sound pane, hence the same pane twice, in the order of
    // the calls.
    EXPECT_EQ(probes->openedSettings,
              (QList<SettingsPane>{SettingsPane::Sound, SettingsPane::Sound, SettingsPane::Notifications}));
    EXPECT_EQ(setupRequests, 0);
    // No desktop page grants accessibility: the app's dictation setup says what is missing.
    manager.openSettings(Permission::Accessibility);
    // Still the three panes from before: the accessibility call opens none and sends the notice
    // instead. The counter is read right after the call, so the notice has to arrive before
    // openSettings returns.
    EXPECT_EQ(probes->openedSettings.size(), 3);
    EXPECT_EQ(setupRequests, 1);
}

// The app may close (its manager deleted) while a probe is still out: the
// answer still comes, from the flags as they were when it was asked, and the
// manager's members are not read after it is gone.
TEST(PermissionsLifetime, AnAnswerAfterTheManagerIsGoneStillCompletesTheAsk) {
    MemoryDefaults defaults;
    auto probes = std::make_shared<GatedProbes>();
    // One timeout has to resume both suspended tasks; a repeating timer would go on firing.
    probes->gate.setSingleShot(true);
    probes->audio = audio(true, false, false);
    auto client = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics(QStringLiteral("phc_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG"),
                               QUrl("https://ingest.example"), client);
    // Held by pointer so that it can be destroyed early, while the defaults, probes and analytics
    // it was given live on to the end of the test.
    auto manager = std::make_unique<SystemPermissionManager>(defaults, probes, analytics);
    // QCoro tasks start running when called, so both get as far as the closed gate before the
    // manager is reset. The order is fixed: ask, destroy, then open the gate.
    QCoro::Task<Status> asked = manager->status(Permission::SystemAudio);
    QCoro::Task<Status> requested = manager->request(Permission::Microphone);
    manager.reset();
    probes->gate.start(0);
    // No monitor and no SystemAudio flag give NotDetermined. The microphone request sets a
    // different key, so it turns its own answer into Denied but leaves this one alone.
    EXPECT_EQ(runSync(std::move(asked)), Status::NotDetermined);
    EXPECT_EQ(runSync(std::move(requested)), Status::Denied);
    // The single call comes from the microphone request: its report still goes out after the
    // manager is gone, and a plain status query records nothing.
    ASSERT_EQ(client->calls.size(), 1);
    EXPECT_EQ(client->calls[0].properties, (QVariantMap{{"permission", "microphone"}, {"granted", false}}));
}
