#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

// The grants the app needs from the system, and their states.
namespace Permission {
Q_NAMESPACE
QML_NAMED_ELEMENT(Permission)

enum class MacPermission { Microphone, SystemAudio, Notifications, Accessibility };
Q_ENUM_NS(MacPermission)

enum class MacPermissionStatus { NotDetermined, Authorized, Denied };
Q_ENUM_NS(MacPermissionStatus)

} // namespace Permission

using Permission::MacPermission;
using Permission::MacPermissionStatus;

// "microphone", "systemAudio", "notifications", "accessibility".
QString permissionRawValue(MacPermission permission);
std::optional<MacPermission> permissionFromRawValue(const QString &rawValue);
// The defaults key of the flag set when the app first asks for the grant:
// "mac.permission.requested." + "microphone" / "screenRecording" / "notifications" / "accessibility".
QString permissionRequestedKey(MacPermission permission);
// "Not Allowed", "Allowed", "Open Settings" in the current language.
QString permissionStatusLabel(MacPermissionStatus status);
