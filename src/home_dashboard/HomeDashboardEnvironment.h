#pragma once

#include "services/ConfigList.h"

#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Defaults;
class PermissionManaging;
class SetupChecklist;
class Sleeper;

// What the home pane's screens use besides the root model they are shown
// with: the clock, the calendar, the remote configuration, the permission
// service, meeting detection, dictation and the ways out to settings, the
// browser and the clipboard. The app configures it once at start-up; an empty
// member takes the system's (or, for the app-wide sessions, leaves their rows
// inert). Main thread.
class HomeDashboardEnvironment {
public:
    struct Services {
        Clock *clock = nullptr;
        // Wakes the screens to notice a new hour or day.
        Sleeper *ticker = nullptr;
        std::optional<QTimeZone> timeZone;
        std::optional<QLocale> locale;
        // The remote configuration at hand (fetched or cached); none without one.
        std::function<std::optional<ConfigList>()> config;
        PermissionManaging *permissions = nullptr;
        std::function<void()> registerForRemoteNotifications;
        // Meeting detection: an object with a writable bool `enabled` property
        // (made on the app's first use, so asked for when a page shows).
        std::function<QObject *()> meetingDetection;
        // The dictation session: an object with a `shortcutKey` property (Fn or RightOption).
        std::function<QObject *()> dictation;
        // Opens the settings window on its dictation page.
        std::function<void()> openDictationSettings;
        std::function<void(const QUrl &)> openUrl;
        Defaults *defaults = nullptr;
        // The companion phone app's store page.
        QUrl storeUrl;
    };

    static HomeDashboardEnvironment &shared();

    // Replaces the services; the checklist is made again on its next use.
    void configure(Services services);

    Clock &clock() const;
    Sleeper &ticker() const;
    QTimeZone timeZone() const;
    QLocale locale() const;
    std::optional<ConfigList> config() const;
    PermissionManaging &permissions() const;
    Defaults &defaults() const;
    QUrl storeUrl() const;
    const Services &services() const { return m_services; }
    // The one permission checklist of the main window.
    SetupChecklist &checklist();

private:
    HomeDashboardEnvironment();
    ~HomeDashboardEnvironment();

    Services m_services;
    std::unique_ptr<PermissionManaging> m_ownPermissions;
    std::unique_ptr<SetupChecklist> m_checklist;
};
