/*
 * Hands QML the popup focus test that WindowKeyMonitor implements and uses.
 */
#include "WindowFocus.h"

#include "WindowKeyMonitor.h"

WindowFocus::WindowFocus(QObject *parent) : QObject(parent) {}

bool WindowFocus::popupHasFocus(QQuickWindow *window) const {
    return WindowKeyMonitor::popupHasFocus(window);
}
