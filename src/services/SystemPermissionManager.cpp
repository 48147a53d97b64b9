#include "services/SystemPermissionManager.h"

#include "platform/core/AppNotices.h"
#include "platform/defaults/Defaults.h"
#include "platform/permissions/SystemPermissionProbes.h"
#include "services/AnalyticsManager.h"

SystemPermissionManager::SystemPermissionManager(Defaults &defaults, std::shared_ptr<PermissionProbes> probes,
                                                 AnalyticsManager &analytics)
    : m_defaults(defaults), m_probes(std::move(probes)), m_analytics(analytics) {}

SystemPermissionManager::SystemPermissionManager(Defaults &defaults)
    : SystemPermissionManager(defaults, std::make_shared<SystemPermissionProbes>(),
                              AnalyticsManager::shared()) {}

PermissionStatus SystemPermissionManager::missing(Permission permission) const {
    return m_defaults.boolValue(permissionRequestedKey(permission)) ? PermissionStatus::Denied
                                                                    : PermissionStatus::NotDetermined;
}

QCoro::Task<PermissionStatus> SystemPermissionManager::status(Permission permission) {
    // The probes are held for the whole await, and the requested flag is read
    // before it: the manager may be gone when the probe answers.
    const auto probes = m_probes;
    const PermissionStatus ifMissing = missing(permission);
    switch (permission) {
    case Permission::Microphone: {
        const AudioSourceState audio = co_await probes->audioSources();
        if (!audio.serverAnswered) {
            co_return PermissionStatus::Denied;
        }
        co_return audio.hasInputSource ? PermissionStatus::Authorized : ifMissing;
    }
    case Permission::SystemAudio: {
        const AudioSourceState audio = co_await probes->audioSources();
        co_return audio.hasDefaultOutputMonitor ? PermissionStatus::Authorized : ifMissing;
    }
    case Permission::Notifications: {
        const bool answers = co_await probes->notificationServerAnswers();
        co_return answers ? PermissionStatus::Authorized : ifMissing;
    }
    case Permission::Accessibility: {
        // Under XWayland the X11 applications are within reach, which is what
        // this grant stands for there.
        const DisplayAccess display = probes->displayAccess();
        if (display.inputReach() != InputReach::none) {
            co_return PermissionStatus::Authorized;
        }
        co_return display.wayland && !display.x11 ? PermissionStatus::Denied : ifMissing;
    }
    }
    co_return PermissionStatus::Denied;
}

QCoro::Task<PermissionStatus> SystemPermissionManager::request(Permission permission) {
    m_defaults.set(permissionRequestedKey(permission), true);
    // The analytics outlive the manager, which may be gone after the wait.
    AnalyticsManager &analytics = m_analytics;
    // No desktop prompts for these grants: the answer is the state read now.
    const PermissionStatus result = co_await status(permission);
    if (permission == Permission::Microphone || permission == Permission::Notifications) {
        analytics.track(AnalyticsEvent::permissionResult(permissionRawValue(permission),
                                                         result == PermissionStatus::Authorized));
    }
    co_return result;
}

void SystemPermissionManager::openSettings(Permission permission) {
    switch (permission) {
    case Permission::Microphone:
    case Permission::SystemAudio:
        m_probes->openSettings(SettingsPane::Sound);
        return;
    case Permission::Notifications:
        m_probes->openSettings(SettingsPane::Notifications);
        return;
    case Permission::Accessibility:
        // No desktop settings page grants it: it takes an X11 session whose
        // server offers XTEST. The app's dictation setup checks each of these
        // and says what is missing.
        AppNotices::instance().post(AppNotices::OpenDictationSetupRequested);
        return;
    }
}
