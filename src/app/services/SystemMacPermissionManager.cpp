/*
 * Derives the state of each grant from what the probes find on the desktop at that moment.
 * status() answers authorized when the needed capability is there and otherwise mostly leaves the
 * answer to missing(), which reads the requested flag from the defaults. request() sets that flag
 * and then goes through status(), so the two cannot disagree on what counts as granted.
 */
#include "app/services/SystemMacPermissionManager.h"

#include "app/services/AnalyticsManager.h"
#include "platform/defaults/Defaults.h"
#include "platform/permissions/SystemPermissionProbes.h"

// The defaults and the analytics are held by reference and must outlive the manager; the probes
// are shared.
SystemMacPermissionManager::SystemMacPermissionManager(Defaults &defaults,
                                                       std::shared_ptr<PermissionProbes> probes,
                                                       AnalyticsManager &analytics)
    : m_defaults(defaults), m_probes(std::move(probes)), m_analytics(analytics) {}

SystemMacPermissionManager::SystemMacPermissionManager(Defaults &defaults)
    : SystemMacPermissionManager(defaults, std::make_shared<SystemPermissionProbes>(),
                                 AnalyticsManager::shared()) {}

MacPermissionStatus SystemMacPermissionManager::missing(MacPermission permission) const {
    return m_defaults.boolValue(permissionRequestedKey(permission)) ? MacPermissionStatus::Denied
                                                                    : MacPermissionStatus::NotDetermined;
}

QCoro::Task<MacPermissionStatus> SystemMacPermissionManager::status(MacPermission permission) {
    // The probes are held for the whole await, whatever happens to the manager's copy.
    const auto probes = m_probes;
    switch (permission) {
    case MacPermission::Microphone: {
        const AudioSourceState audio = co_await probes->audioSources();
        if (!audio.serverAnswered) {
            // Without an answer from the sound server the requested flag is not consulted, so this
            // is denied even before the first request.
            co_return MacPermissionStatus::Denied;
        }
        co_return audio.hasInputSource ? MacPermissionStatus::Authorized : missing(permission);
    }
    case MacPermission::SystemAudio: {
        const AudioSourceState audio = co_await probes->audioSources();
        co_return audio.hasDefaultOutputMonitor ? MacPermissionStatus::Authorized : missing(permission);
    }
    case MacPermission::Notifications: {
        const bool answers = co_await probes->notificationServerAnswers();
        co_return answers ? MacPermissionStatus::Authorized : missing(permission);
    }
    case MacPermission::Accessibility: {
        const DisplayAccess display = probes->displayAccess();
        // Tested before X11, because a Wayland session can also offer an X11 display through
        // XWayland, which might otherwise pass as authorized.
        if (display.wayland) {
            co_return MacPermissionStatus::Denied;
        }
        co_return display.x11 &&display.xtest ? MacPermissionStatus::Authorized : missing(permission);
    }
    }
    co_return MacPermissionStatus::Denied;
}

QCoro::Task<MacPermissionStatus> SystemMacPermissionManager::request(MacPermission permission) {
    // Set before the state is read, because missing() consults it: a first request with no capture
    // source answers Denied, where status() just before would have said NotDetermined.
    m_defaults.set(permissionRequestedKey(permission), true);
    // No desktop prompts for these grants: the answer is the state read now.
    const MacPermissionStatus result = co_await status(permission);
    // Only these two grants are reported, and only as authorized or not.
    if (permission == MacPermission::Microphone || permission == MacPermission::Notifications) {
        m_analytics.track(AnalyticsEvent::permissionResult(permissionRawValue(permission),
                                                           result == MacPermissionStatus::Authorized));
    }
    co_return result;
}

void SystemMacPermissionManager::openSettings(MacPermission permission) {
    switch (permission) {
    case MacPermission::Microphone:
    case MacPermission::SystemAudio:
        m_probes->openSettings(SettingsPane::Sound);
        return;
    case MacPermission::Notifications:
        m_probes->openSettings(SettingsPane::Notifications);
        return;
    case MacPermission::Accessibility:
        return; // no desktop settings page grants it
    }
}
