#pragma once

// Facts about the graphical session the app runs in.
namespace DesktopSession {

// True on an X11 session: DISPLAY is set and the session is not Wayland
// (an XWayland DISPLAY does not count; X11 clients there cannot see the
// input of other applications).
bool isX11();

} // namespace DesktopSession
