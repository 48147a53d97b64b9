#pragma once

struct xcb_connection_t;

// Facts about the graphical session the app runs in.
namespace DesktopSession {

// True on an X11 session: DISPLAY is set and the session is not Wayland
// (an XWayland DISPLAY does not count; X11 clients there cannot see the
// input of other applications).
bool isX11();

// A new connection to the X server DISPLAY names: an X11 session's, or
// XWayland in a Wayland session (where it reaches the X11 applications only);
// null when there is none or it cannot be reached. The caller disconnects it.
xcb_connection_t *connectToX11();

} // namespace DesktopSession
