/*
 * Checks that a permission's state follows from what the desktop probes report now and whether the
 * app has asked before, and that asking leaves the right traces. A test sets fields on the fake
 * probes, calls the manager, then reads the status, the requested flag in the in-memory defaults,
 * the recorded analytics calls or the opened panes. The fixture keeps its own handles on the
 * probes and the client, so a changed probe field reaches the manager without building a new one.
 * The tables run all their rows on one fixture, so their loops reset what an earlier row left
 * behind.
 */
#include "app/services/AnalyticsManager.h"
#include "app/services/L10n.h"
#include "app/services/SystemMacPermissionManager.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/permissions/FakePermissionProbes.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <gtest/gtest.h>

namespace {

using Status = MacPermissionStatus;

class PermissionsFixture : public ::testing::Test {
protected:
    PermissionsFixture()
        : probes(std::make_shared<FakePermissionProbes>()),
          client(std::make_shared<RecordingAnalyticsClient>()),
          analytics(QStringLiteral("phc_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG"),
                    QUrl("https://ingest.example"), client),
          manager(defaults, probes, analytics) {}

    // Members are built in this order and destroyed in reverse: the analytics take the client, and
    // the manager takes the defaults, the probes and the analytics, so it has to stay last.
    MemoryDefaults defaults;
    std::shared_ptr<FakePermissionProbes> probes;
    std::shared_ptr<RecordingAnalyticsClient> client;
    AnalyticsManager analytics;
    SystemMacPermissionManager manager;
};

AudioSourceState audio(bool server, bool input, bool monitor) {
    return {server, input, monitor};
}

} // namespace

TEST(MacPermission, RawValuesFlagKeysAndLabels) {
    struct Case {
        MacPermission permission;
        const char *raw;
        const char *key;
    };
    // The key cannot be built from the raw value: system audio is "systemAudio" as a raw value,
    // but its stored flag ends in "screenRecording". Changing a key would make the app forget that
    // it had asked.
    const Case cases[] = {
        {MacPermission::Microphone, "microphone", "mac.permission.requested.microphone"},
        {MacPermission::SystemAudio, "systemAudio", "mac.permission.requested.screenRecording"},
        {MacPermission::Notifications, "notifications", "mac.permission.requested.notifications"},
        {MacPermission::Accessibility, "accessibility", "mac.permission.requested.accessibility"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(permissionRawValue(c.permission), c.raw);
        EXPECT_EQ(permissionFromRawValue(c.raw), c.permission);
        EXPECT_EQ(permissionRequestedKey(c.permission), c.key);
    }
    // The ending of the system audio key is not a raw value itself, so reading it back gives
    // nothing rather than a permission.
    EXPECT_FALSE(permissionFromRawValue("screenRecording").has_value());

    L10n::useTableDirectory({});
    // Both states mean "not granted", but the labels differ: before the first request the user
    // reads the state, after a refusal the way to change it.
    EXPECT_EQ(permissionStatusLabel(Status::NotDetermined), "Not Allowed");
    EXPECT_EQ(permissionStatusLabel(Status::Authorized), "Allowed");
    EXPECT_EQ(permissionStatusLabel(Status::Denied), "Open Settings");
}

TEST_F(PermissionsFixture, StatusFromProbesAndRequestedFlags) {
    struct Case {
        const char *what;
        MacPermission permission;
        AudioSourceState audio;
        bool notificationServer;
        DisplayAccess display;
        bool requestedBefore;
        Status expected;
    };
    // The flags are, in order, Wayland, an X display and XTest. The Wayland value sets all three,
    // so its row shows that Wayland rules out the grant even where the other two would allow it.
    const DisplayAccess x11WithXTest{false, true, true};
    const DisplayAccess x11WithoutXTest{false, true, false};
    const DisplayAccess wayland{true, true, true};
    const DisplayAccess noDisplay{};
    // A source that is present gives Authorized whatever the flag says. A missing one gives
    // NotDetermined before the first request and Denied after it. Two rows skip the NotDetermined
    // step because asking could not help: a microphone without a sound server, and accessibility
    // on Wayland, are Denied even when never asked.
    const Case cases[] = {
        {"mic present",
         MacPermission::Microphone,
         audio(true, true, false),
         false,
         {},
         false,
         Status::Authorized},
        {"mic missing, never asked",
         MacPermission::Microphone,
         audio(true, false, true),
         false,
         {},
         false,
         Status::NotDetermined},
        {"mic missing, asked",
         MacPermission::Microphone,
         audio(true, false, true),
         false,
         {},
         true,
         Status::Denied},
        {"no sound server, never asked",
         MacPermission::Microphone,
         audio(false, false, false),
         false,
         {},
         false,
         Status::Denied},
        {"monitor present",
         MacPermission::SystemAudio,
         audio(true, false, true),
         false,
         {},
         true,
         Status::Authorized},
        {"no monitor, never asked",
         MacPermission::SystemAudio,
         audio(true, true, false),
         false,
         {},
         false,
         Status::NotDetermined},
        {"no monitor, asked",
         MacPermission::SystemAudio,
         audio(true, true, false),
         false,
         {},
         true,
         Status::Denied},
        {"notification server", MacPermission::Notifications, {}, true, {}, true, Status::Authorized},
        {"no notification server, never asked",
         MacPermission::Notifications,
         {},
         false,
         {},
         false,
         Status::NotDetermined},
        {"no notification server, asked", MacPermission::Notifications, {}, false, {}, true, Status::Denied},
        {"x11 with xtest", MacPermission::Accessibility, {}, false, x11WithXTest, true, Status::Authorized},
        {"x11 without xtest, never asked",
         MacPermission::Accessibility,
         {},
         false,
         x11WithoutXTest,
         false,
         Status::NotDetermined},
        {"no display, asked", MacPermission::Accessibility, {}, false, noDisplay, true, Status::Denied},
        {"wayland, never asked", MacPermission::Accessibility, {}, false, wayland, false, Status::Denied},
    };
    for (const auto &c : cases) {
        probes->audio = c.audio;
        probes->notificationServer = c.notificationServer;
        probes->display = c.display;
        // The flag is written when false too. The row "mic missing, asked" leaves the microphone
        // flag true, and the next row, "no sound server, never asked", needs it cleared again.
        defaults.set(permissionRequestedKey(c.permission), c.requestedBefore);
        EXPECT_EQ(runSync(manager.status(c.permission)), c.expected) << c.what;
    }
}

TEST_F(PermissionsFixture, RequestSetsTheFlagAndReportsMicrophoneAndNotificationsOnly) {
    // A running sound server without input or monitor, and X11 without XTest: three permissions
    // cannot be granted, and only notifications can.
    probes->audio = audio(true, false, false);
    probes->notificationServer = true;
    probes->display = {false, true, false};
    struct Case {
        MacPermission permission;
        Status expected;
        std::optional<QVariantMap> event;
    };
    // The missing sources give Denied here, not NotDetermined as for a source never asked for,
    // because the request itself counts as having asked. Only microphone and notifications carry
    // an event; the other two must record nothing.
    const Case cases[] = {
        {MacPermission::Microphone, Status::Denied,
         QVariantMap{{"permission", "microphone"}, {"granted", false}}},
        {MacPermission::SystemAudio, Status::Denied, std::nullopt},
        {MacPermission::Notifications, Status::Authorized,
         QVariantMap{{"permission", "notifications"}, {"granted", true}}},
        {MacPermission::Accessibility, Status::Denied, std::nullopt},
    };
    for (const auto &c : cases) {
        // Cleared for each row, so that a count of 1 means this request's own event.
        client->calls.clear();
        EXPECT_EQ(runSync(manager.request(c.permission)), c.expected)
            << permissionRawValue(c.permission).toStdString();
        EXPECT_TRUE(defaults.boolValue(permissionRequestedKey(c.permission)));
        if (c.event) {
            ASSERT_EQ(client->calls.size(), 1);
            EXPECT_EQ(client->calls[0].name, "permission_result");
            EXPECT_EQ(client->calls[0].properties, c.event);
        } else {
            EXPECT_TRUE(client->calls.isEmpty());
        }
    }
    // The flag outlives the manager: a new one over the same defaults still says denied.
    SystemMacPermissionManager later(defaults, probes, analytics);
    // The monitor is still missing, so the answer hangs on the flag alone: had it not been kept in
    // the defaults, this would be NotDetermined.
    EXPECT_EQ(runSync(later.status(MacPermission::SystemAudio)), Status::Denied);
}

TEST_F(PermissionsFixture, OpenSettingsPicksTheDesktopPane) {
    manager.openSettings(MacPermission::Microphone);
    manager.openSettings(MacPermission::SystemAudio);
    manager.openSettings(MacPermission::Notifications);
    manager.openSettings(MacPermission::Accessibility);
    // Four calls open three panes: both audio permissions lead to the sound pane, and
    // accessibility opens none.
    EXPECT_EQ(probes->openedSettings,
              (QList<SettingsPane>{SettingsPane::Sound, SettingsPane::Sound, SettingsPane::Notifications}));
}
