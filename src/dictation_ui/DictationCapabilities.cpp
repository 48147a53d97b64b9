/*
 * Turns what the X display probe and the accessibility bus report into the flags dictation works
 * by.
 */
#include "dictation_ui/DictationCapabilities.h"

#include "platform/desktop/AtSpiAccessibilityReader.h"
#include "platform/permissions/X11DisplayAccess.h"

DictationCapabilities DictationCapabilities::from(const DisplayAccess &display, bool accessibilityService) {
    DictationCapabilities capabilities;
    capabilities.x11Session = display.x11;
    capabilities.inputService = display.inputReach() != InputReach::none;
    // A plain X11 session has x11 set but neither wayland nor xwayland, so this stays false there.
    capabilities.x11AppsOnly = display.x11 && (display.wayland || display.xwayland);
    capabilities.accessibilityService = accessibilityService;
    return capabilities;
}

DictationCapabilities DictationCapabilities::read() {
    AtSpiAccessibilityReader accessibility;
    return from(X11DisplayAccess::probe(), accessibility.isAvailable());
}
