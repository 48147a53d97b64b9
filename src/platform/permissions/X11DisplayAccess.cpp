/*
 * Reads the session type from the environment, then asks the X server about its extensions over a
 * short-lived connection. Without a display name or a connection, the X fields all stay false.
 */
#include "platform/permissions/X11DisplayAccess.h"

#include <X11/Xlib.h>

namespace X11DisplayAccess {

DisplayAccess probe(const QProcessEnvironment &environment) {
    DisplayAccess access;
    // Either variable is enough, so a session whose type is unset still counts as Wayland when
    // WAYLAND_DISPLAY is filled.
    access.wayland = environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                             .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
                     !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QByteArray name = environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    if (name.isEmpty()) {
        return access;
    }
    Display *display = XOpenDisplay(name.constData());
    if (!display) {
        return access;
    }
    access.x11 = true;
    const auto offers = [display](const char *extension) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        // Only presence matters; the codes are required by the call and dropped.
        return XQueryExtension(display, extension, &opcode, &event, &error) != 0;
    };
    access.xinput = offers("XInputExtension");
    access.xtest = offers("XTEST");
    access.xwayland = offers("XWAYLAND");
    XCloseDisplay(display);
    return access;
}

} // namespace X11DisplayAccess
