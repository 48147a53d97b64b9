#include "DesktopSession.h"

#include <QString>

bool DesktopSession::isX11() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return false;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return false;
    }
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) !=
           0;
}
