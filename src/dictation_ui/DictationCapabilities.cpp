#include "dictation_ui/DictationCapabilities.h"

#include "platform/desktop/AtSpiAccessibilityReader.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/permissions/X11DisplayAccess.h"

DictationCapabilities DictationCapabilities::read() {
    DictationCapabilities capabilities;
    capabilities.x11Session = DesktopSession::isX11();
    if (capabilities.x11Session) {
        const DisplayAccess display = X11DisplayAccess::probe();
        capabilities.inputService = display.x11 && display.xtest && !display.wayland;
    }
    AtSpiAccessibilityReader accessibility;
    capabilities.accessibilityService = accessibility.isAvailable();
    return capabilities;
}
