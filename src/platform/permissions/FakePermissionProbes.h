#pragma once

#include "platform/permissions/PermissionProbes.h"

#include <QList>

// Probes whose answers a test sets; records the settings it was asked to open.
class FakePermissionProbes : public PermissionProbes {
public:
    QCoro::Task<AudioSourceState> audioSources() override;
    QCoro::Task<bool> notificationServerAnswers() override;
    DisplayAccess displayAccess() override { return display; }
    bool openSettings(SettingsPane pane) override;

    AudioSourceState audio;
    bool notificationServer = false;
    DisplayAccess display;
    bool settingsKnown = true;
    QList<SettingsPane> openedSettings;
};
