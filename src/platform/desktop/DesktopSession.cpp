/*
 * Tells an X11 session from a Wayland one by environment variables alone, and opens X connections
 * that the caller owns.
 */
#include "DesktopSession.h"

#include <QString>
#include <xcb/xcb.h>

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

xcb_connection_t *DesktopSession::connectToX11() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return nullptr;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, so this check decides, and the failed object
    // must still be released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}
