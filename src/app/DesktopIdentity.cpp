#include "app/DesktopIdentity.h"

#include "app/WindowIconEngine.h"

#include <QGuiApplication>

namespace DesktopIdentity {

namespace {

QIcon themed(const QString &name) {
    // Without a desktop's icon theme (no platform theme names one) Qt would
    // search none: hicolor, every theme's base and the app's icons' place,
    // stands in.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    return QIcon::fromTheme(name);
}

} // namespace

QIcon appIcon() {
    return themed(desktopId);
}

QString trayIconName(bool active) {
    return desktopId + (active ? QStringLiteral("-active-symbolic") : QStringLiteral("-symbolic"));
}

QIcon trayIcon(bool active) {
    return themed(trayIconName(active));
}

void apply() {
    QGuiApplication::setDesktopFileName(desktopId);
}

QIcon windowIcon() {
    return QIcon(new WindowIconEngine(appIcon()));
}

void applyWindowIcon() {
    // The windows already shown take it too.
    QGuiApplication::setWindowIcon(windowIcon());
}

} // namespace DesktopIdentity
