#pragma once

#include "platform/permissions/PermissionProbes.h"

#include <QProcessEnvironment>

// Reads the session type and, where DISPLAY names an X server (an X11
// session's, or XWayland in a Wayland session), what that server offers.
namespace X11DisplayAccess {

DisplayAccess probe(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace X11DisplayAccess
