#pragma once

#include <QUrl>

class MacRouteRegistry;

// The home pane's screens in the main window: the dashboard, the welcome
// page and the companion phone app sheet, added to a route registry.
struct MacHomeDashboardScreens {
    static QUrl dashboard();
    static QUrl welcome();
    static QUrl phoneAppSheet();
    // Adds "homeDashboard", "welcome" and "iPhoneApp".
    static void registerRoutes(MacRouteRegistry &routes);
};
