/*
 * Ties the home pane's route names to QML files in the app's resources.
 */
#include "home_dashboard/MacHomeDashboardScreens.h"

#include "main_window/MacRouteRegistry.h"

QUrl MacHomeDashboardScreens::dashboard() {
    // The path is plain text resolved at run time: moving the QML file without changing it here
    // still compiles.
    return QUrl(QStringLiteral("qrc:/Corvane/HomeDashboard/qml/MacHomeDashboardView.qml"));
}

QUrl MacHomeDashboardScreens::welcome() {
    return QUrl(QStringLiteral("qrc:/Corvane/HomeDashboard/qml/MacHomeWelcomeView.qml"));
}

QUrl MacHomeDashboardScreens::phoneAppSheet() {
    return QUrl(QStringLiteral("qrc:/Corvane/HomeDashboard/qml/MacIPhoneAppRoute.qml"));
}

void MacHomeDashboardScreens::registerRoutes(MacRouteRegistry &routes) {
    routes.add(QStringLiteral("homeDashboard"), dashboard());
    routes.add(QStringLiteral("welcome"), welcome());
    routes.add(QStringLiteral("iPhoneApp"), phoneAppSheet());
}
