#pragma once

#include "services/PermissionManaging.h"

#include <memory>

class AnalyticsManager;
class Defaults;
class PermissionProbes;

// The grants on a Linux desktop, none of which has a system prompt:
//  - microphone: the sound server has a capture source (no server: denied);
//  - system audio: the default output's monitor source exists;
//  - notifications: a notification server answers on the session bus;
//  - accessibility: an X11 display with XTEST (a Wayland session: denied).
// A missing grant counts as not determined until the app has asked for it once
// (the requested flags in the defaults), and as denied from then on.
// Opening the settings of a grant starts the desktop's sound or notification
// settings; for accessibility, which no settings page grants, it asks the app
// for its dictation setup (AppNotices::OpenDictationSetupRequested).
class SystemPermissionManager : public PermissionManaging {
public:
    SystemPermissionManager(Defaults &defaults, std::shared_ptr<PermissionProbes> probes,
                            AnalyticsManager &analytics);
    // Over the system probes and the shared analytics.
    explicit SystemPermissionManager(Defaults &defaults);

    QCoro::Task<PermissionStatus> status(Permission permission) override;
    QCoro::Task<PermissionStatus> request(Permission permission) override;
    void openSettings(Permission permission) override;

private:
    PermissionStatus missing(Permission permission) const;

    Defaults &m_defaults;
    std::shared_ptr<PermissionProbes> m_probes;
    AnalyticsManager &m_analytics;
};
