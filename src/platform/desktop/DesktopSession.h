#pragma once

struct xcb_connection_t;

// Facts about the graphical session the app runs in.
namespace DesktopSession {

// True on an X11 session: DISPLAY is set and the session is not Wayland
// (an XWayland DISPLAY does not count; X11 clients there cannot see the
// input of other applications).
bool isX11();

// A new connection to the X server of an X11 session; null when this is not
// one or the server cannot be reached. The caller disconnects it.
xcb_connection_t *connectToX11();

} // namespace DesktopSession
