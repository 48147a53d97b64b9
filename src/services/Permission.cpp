/*
 * Maps grants and their states to strings: raw values, defaults keys and display labels. The raw
 * value is the base for the reverse lookup and for most of the keys, so changing one affects both.
 */
#include "services/Permission.h"

#include "services/L10n.h"

QString permissionRawValue(Permission permission) {
    switch (permission) {
    case Permission::Microphone:
        return QStringLiteral("microphone");
    case Permission::SystemAudio:
        return QStringLiteral("systemAudio");
    case Permission::Notifications:
        return QStringLiteral("notifications");
    case Permission::Accessibility:
        return QStringLiteral("accessibility");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // about an enumerator without a case.
    return {};
}

std::optional<Permission> permissionFromRawValue(const QString &rawValue) {
    // A new grant must join this list too, or its raw value reads as nullopt.
    for (const auto permission : {Permission::Microphone, Permission::SystemAudio, Permission::Notifications,
                                  Permission::Accessibility}) {
        if (permissionRawValue(permission) == rawValue) {
            return permission;
        }
    }
    return std::nullopt;
}

QString permissionRequestedKey(Permission permission) {
    // System audio keeps the flag name of the screen-recording grant it used to need.
    const QString suffix = permission == Permission::SystemAudio ? QStringLiteral("screenRecording")
                                                                 : permissionRawValue(permission);
    return QStringLiteral("mac.permission.requested.") + suffix;
}

// Looked up on each call, so a label already fetched keeps its old language after a switch. The
// one for Denied names the step to take, not the state.
QString permissionStatusLabel(PermissionStatus status) {
    switch (status) {
    case PermissionStatus::NotDetermined:
        return L10n::text(QStringLiteral("mac.permissions.status.notAllowed"), QStringLiteral("Not Allowed"));
    case PermissionStatus::Authorized:
        return L10n::text(QStringLiteral("mac.permissions.status.allowed"), QStringLiteral("Allowed"));
    case PermissionStatus::Denied:
        return L10n::text(QStringLiteral("mac.permissions.status.openSettings"),
                          QStringLiteral("Open Settings"));
    }
    return {};
}
