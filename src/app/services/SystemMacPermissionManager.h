#pragma once

#include "app/services/MacPermissionManaging.h"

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
class SystemMacPermissionManager : public MacPermissionManaging {
public:
    SystemMacPermissionManager(Defaults &defaults, std::shared_ptr<PermissionProbes> probes,
                               AnalyticsManager &analytics);
    // Over the system probes and the shared analytics.
    explicit SystemMacPermissionManager(Defaults &defaults);

    QCoro::Task<MacPermissionStatus> status(MacPermission permission) override;
    QCoro::Task<MacPermissionStatus> request(MacPermission permission) override;
    void openSettings(MacPermission permission) override;

private:
    MacPermissionStatus missing(MacPermission permission) const;

    Defaults &m_defaults;
    std::shared_ptr<PermissionProbes> m_probes;
    AnalyticsManager &m_analytics;
};
