#pragma once

#include <QIcon>
#include <QString>

// The app's one name on the desktop, its desktop id: the file name of its
// desktop entry (without ".desktop"), its Wayland app id, the "desktop-entry"
// hint of its notifications and the theme name of its icons. Main thread.
namespace DesktopIdentity {

inline const QString desktopId = QStringLiteral(CORVANE_DESKTOP_ID);

// The app icon from the icon theme: the installed hicolor icons, a theme's
// own drawing of them, or the copy in the app's resources.
QIcon appIcon();

// The status-area icon's theme name: a symbolic icon, which panels draw in
// their own text colour; `active` while a dictation or a recording runs.
QString trayIconName(bool active);
QIcon trayIcon(bool active);

// Gives the application its desktop file name. Once the application object
// exists, before any window is made.
void apply();

// The app icon as the windows carry it (see WindowIconEngine).
QIcon windowIcon();

// Gives the application's windows their icon: after the main window's first
// frame, which it does not draw (the theme lookup and the drawings' decoding
// wait until then), or before the first window where no main window comes.
void applyWindowIcon();

} // namespace DesktopIdentity
