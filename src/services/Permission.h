#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

// The grants the app needs from the system, and their states.
namespace Permissions {
Q_NAMESPACE
QML_NAMED_ELEMENT(Permission)

enum class Permission { Microphone, SystemAudio, Notifications, Accessibility };
Q_ENUM_NS(Permission)

enum class PermissionStatus { NotDetermined, Authorized, Denied };
Q_ENUM_NS(PermissionStatus)

} // namespace Permissions

using Permissions::Permission;
using Permissions::PermissionStatus;

// "microphone", "systemAudio", "notifications", "accessibility".
QString permissionRawValue(Permission permission);
std::optional<Permission> permissionFromRawValue(const QString &rawValue);
// The defaults key of the flag set when the app first asks for the grant:
// "mac.permission.requested." + "microphone" / "screenRecording" / "notifications" / "accessibility".
QString permissionRequestedKey(Permission permission);
// "Not Allowed", "Allowed", "Open Settings" in the current language.
QString permissionStatusLabel(PermissionStatus status);
