#pragma once

#include "platform/permissions/PermissionProbes.h"

#include <QProcessEnvironment>

// Reads the session type and, on X11, whether the display offers XTEST.
namespace X11DisplayAccess {

DisplayAccess probe(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace X11DisplayAccess
