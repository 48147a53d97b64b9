#pragma once

#include "platform/permissions/PermissionProbes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Which program shows a desktop's sound or notification settings.
namespace DesktopSettingsLauncher {

// Finds an executable by name; empty when it is not installed.
using Finder = std::function<QString(const QString &name)>;

// The program and its arguments for `pane` on `desktop` (XDG_CURRENT_DESKTOP,
// entries separated by ':'), or nothing when no installed program is known.
std::optional<QStringList> command(SettingsPane pane, const QString &desktop, const Finder &find);

// Starts the command for the current desktop, detached; false when there is none.
bool launch(SettingsPane pane);

} // namespace DesktopSettingsLauncher
