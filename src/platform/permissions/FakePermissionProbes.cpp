/*
 * Answers at once from the public fields, and records each requested pane even when settingsKnown
 * is false.
 */
#include "platform/permissions/FakePermissionProbes.h"

QCoro::Task<AudioSourceState> FakePermissionProbes::audioSources() {
    co_return audio;
}

QCoro::Task<bool> FakePermissionProbes::notificationServerAnswers() {
    co_return notificationServer;
}

bool FakePermissionProbes::openSettings(SettingsPane pane) {
    openedSettings.append(pane);
    return settingsKnown;
}
