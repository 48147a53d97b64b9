/*
 * Keeps the QML resource addresses of the home screens in one place and registers those same
 * addresses as routes, so a moved QML file needs a change only in its function here.
 */
#include "home_dashboard/HomeDashboardScreens.h"

#include "main_window/RouteRegistry.h"

QUrl HomeDashboardScreens::dashboard() {
    return QUrl(QStringLiteral("qrc:/Corvane/HomeDashboard/qml/HomeDashboardView.qml"));
}

QUrl HomeDashboardScreens::welcome() {
    return QUrl(QStringLiteral("qrc:/Corvane/HomeDashboard/qml/HomeWelcomeView.qml"));
}

QUrl HomeDashboardScreens::phoneAppSheet() {
    return QUrl(QStringLiteral("qrc:/Corvane/HomeDashboard/qml/PhoneAppRoute.qml"));
}

void HomeDashboardScreens::registerRoutes(RouteRegistry &routes) {
    routes.add(QStringLiteral("homeDashboard"), dashboard());
    routes.add(QStringLiteral("welcome"), welcome());
    routes.add(QStringLiteral("phoneApp"), phoneAppSheet());
}
