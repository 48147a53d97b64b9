#pragma once

#include <QUrl>

class RouteRegistry;

// The home pane's screens in the main window: the dashboard, the welcome
// page and the companion phone app sheet, added to a route registry.
struct HomeDashboardScreens {
    static QUrl dashboard();
    static QUrl welcome();
    static QUrl phoneAppSheet();
    // Adds "homeDashboard", "welcome" and "phoneApp".
    static void registerRoutes(RouteRegistry &routes);
};
