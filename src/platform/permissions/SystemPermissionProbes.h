#pragma once

#include "platform/permissions/PermissionProbes.h"

#include <chrono>

// The probes over this Linux desktop: libpulse (on a pool thread), the session
// bus, Xlib and the desktop's settings programs.
class SystemPermissionProbes : public PermissionProbes {
public:
    // `notificationTimeout`: how long a notification server may take to answer.
    explicit SystemPermissionProbes(std::chrono::milliseconds notificationTimeout = std::chrono::seconds(15));

    QCoro::Task<AudioSourceState> audioSources() override;
    QCoro::Task<bool> notificationServerAnswers() override;
    DisplayAccess displayAccess() override;
    bool openSettings(SettingsPane pane) override;

private:
    std::chrono::milliseconds m_notificationTimeout;
};
