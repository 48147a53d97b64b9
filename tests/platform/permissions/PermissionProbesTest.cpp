/*
 * Asks what the desktop offers: which settings program to start, whether the session is Wayland or
 * X11, which PulseAudio sources exist and whether a notification server answers. The settings and
 * display checks take their surroundings as arguments, a program finder or an environment, so they
 * do not depend on the desktop they run on. The checks that need a live daemon or mock server are
 * skipped unless an environment variable says it was started.
 */
#include "platform/permissions/DBusNotificationServer.h"
#include "platform/permissions/DesktopSettingsLauncher.h"
#include "platform/permissions/PulseAudioSources.h"
#include "platform/permissions/SystemPermissionProbes.h"
#include "platform/permissions/X11DisplayAccess.h"

#include "RunSync.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(DesktopSettingsLauncher, PicksTheInstalledProgramOfTheDesktop) {
    const QSet<QString> installed{"gnome-control-center", "systemsettings5", "pavucontrol",
                                  "xfce4-notifyd-config"};
    // Gives a path for an installed name and a null string for any other, so the real machine's
    // programs do not matter.
    const auto find = [&](const QString &name) {
        return installed.contains(name) ? "/usr/bin/" + name : QString();
    };
    struct Case {
        SettingsPane pane;
        const char *desktop;
        std::optional<QStringList> expected;
    };
    // The desktop name can be a colon-separated list: "ubuntu:GNOME" must be treated as GNOME. An
    // expected nullopt means that there is nothing to start.
    const Case cases[] = {
        {SettingsPane::Sound, "ubuntu:GNOME", QStringList{"/usr/bin/gnome-control-center", "sound"}},
        {SettingsPane::Notifications, "GNOME", QStringList{"/usr/bin/gnome-control-center", "notifications"}},
        {SettingsPane::Sound, "KDE", QStringList{"/usr/bin/systemsettings5", "kcm_pulseaudio"}},
        {SettingsPane::Notifications, "XFCE", QStringList{"/usr/bin/xfce4-notifyd-config"}},
        // Unknown desktops get the mixer for sound and nothing for notifications.
        {SettingsPane::Sound, "sway", QStringList{"/usr/bin/pavucontrol"}},
        {SettingsPane::Notifications, "sway", std::nullopt},
        {SettingsPane::Notifications, "", std::nullopt},
        // Known desktop whose program is not installed.
        {SettingsPane::Notifications, "MATE", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DesktopSettingsLauncher::command(c.pane, c.desktop, find), c.expected) << c.desktop;
    }
}

TEST(X11DisplayAccess, WaylandAndMissingDisplays) {
    // A new QProcessEnvironment is empty and takes nothing from the running session. Either of the
    // two variables alone is enough to mean Wayland.
    QProcessEnvironment wayland;
    wayland.insert("XDG_SESSION_TYPE", "wayland");
    EXPECT_TRUE(X11DisplayAccess::probe(wayland).wayland);
    QProcessEnvironment waylandDisplay;
    waylandDisplay.insert("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(X11DisplayAccess::probe(waylandDisplay).wayland);

    QProcessEnvironment none;
    const DisplayAccess access = X11DisplayAccess::probe(none);
    EXPECT_FALSE(access.wayland);
    EXPECT_FALSE(access.x11);
    EXPECT_FALSE(access.xtest);
    QProcessEnvironment unreachable;
    // DISPLAY is set but no X server is expected at that number, so a named display alone must not
    // count as X11 access.
    unreachable.insert("DISPLAY", ":987");
    EXPECT_FALSE(X11DisplayAccess::probe(unreachable).x11);
}

TEST(PulseAudioSources, FindsTheMicrophoneAndTheOutputMonitor) {
    if (!qEnvironmentVariableIsSet("CORVANE_TEST_PULSE")) {
        GTEST_SKIP() << "no private PulseAudio daemon could be started";
    }
    SystemPermissionProbes probes;
    const AudioSourceState state = runSync(probes.audioSources());
    EXPECT_TRUE(state.serverAnswered);
    EXPECT_TRUE(state.hasInputSource);
    EXPECT_TRUE(state.hasDefaultOutputMonitor);
}

TEST(PulseAudioSources, NoServerAnswersNothing) {
    // qgetenv gives an empty array for an unset variable and for an empty one, so both are put
    // back as unset.
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/corvane-no-server");
    const AudioSourceState state = PulseAudioSources::query(std::chrono::seconds(2));
    // The variable belongs to the whole process, so it is restored before the checks and before
    // another test asks for the server.
    if (previous.isEmpty()) {
        qunsetenv("PULSE_SERVER");
    } else {
        qputenv("PULSE_SERVER", previous);
    }
    EXPECT_FALSE(state.serverAnswered);
    EXPECT_FALSE(state.hasInputSource);
    EXPECT_FALSE(state.hasDefaultOutputMonitor);
}

TEST(DBusNotificationServer, AnswersOnTheSessionBus) {
    if (!qEnvironmentVariableIsSet("CORVANE_TEST_NOTIFICATIONS")) {
        GTEST_SKIP() << "no private session bus with a mock notification server";
    }
    EXPECT_TRUE(
        runSync(DBusNotificationServer::answers(QDBusConnection::sessionBus(), std::chrono::seconds(5))));
    // A bus that is not connected has no server to ask.
    QDBusConnection nowhere(QStringLiteral("corvane-nowhere"));
    EXPECT_FALSE(runSync(DBusNotificationServer::answers(nowhere, std::chrono::seconds(1))));
}
