/*
 * Maps grants and their states to strings: raw values, defaults keys and localized labels. The raw
 * value is the common base, as the reverse lookup compares against it and the defaults key ends in
 * it, except for system audio.
 */
#include "app/services/MacPermission.h"

#include "app/services/L10n.h"

QString permissionRawValue(MacPermission permission) {
    switch (permission) {
    case MacPermission::Microphone:
        return QStringLiteral("microphone");
    case MacPermission::SystemAudio:
        return QStringLiteral("systemAudio");
    case MacPermission::Notifications:
        return QStringLiteral("notifications");
    case MacPermission::Accessibility:
        return QStringLiteral("accessibility");
    }
    return {};
}

// Compares against permissionRawValue(), so both directions share one set of strings. A new
// enumerator must also join this list, or its raw value gives nullopt. Matching is exact,
// including case.
std::optional<MacPermission> permissionFromRawValue(const QString &rawValue) {
    for (const auto permission : {MacPermission::Microphone, MacPermission::SystemAudio,
                                  MacPermission::Notifications, MacPermission::Accessibility}) {
        if (permissionRawValue(permission) == rawValue) {
            return permission;
        }
    }
    return std::nullopt;
}

QString permissionRequestedKey(MacPermission permission) {
    // System audio keeps the flag name of the screen-recording grant it used to need.
    const QString suffix = permission == MacPermission::SystemAudio ? QStringLiteral("screenRecording")
                                                                    : permissionRawValue(permission);
    // The key names a saved flag, so changing its text makes a grant asked for earlier look as if
    // it had never been requested.
    return QStringLiteral("mac.permission.requested.") + suffix;
}

QString permissionStatusLabel(MacPermissionStatus status) {
    switch (status) {
    case MacPermissionStatus::NotDetermined:
        return L10n::text(QStringLiteral("mac.permissions.status.notAllowed"), QStringLiteral("Not Allowed"));
    case MacPermissionStatus::Authorized:
        return L10n::text(QStringLiteral("mac.permissions.status.allowed"), QStringLiteral("Allowed"));
    case MacPermissionStatus::Denied:
        return L10n::text(QStringLiteral("mac.permissions.status.openSettings"),
                          QStringLiteral("Open Settings"));
    }
    return {};
}
