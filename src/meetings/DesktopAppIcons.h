#pragma once

#include <QString>
#include <QStringList>

// The icons of the call applications and browsers as the desktop shows them:
// the Icon of the application's desktop entry (found by its desktop file id,
// Flatpak id, Snap name or window class), as the icon theme's name or a file.
// Entries are read as the desktop reads them (GIO): an entry that is hidden,
// is no application or whose program is not installed offers no icon, and
// of the entries with one id only the first folder's counts.
class DesktopAppIcons {
public:
    // The folders that hold desktop entries: the XDG ones, Flatpak's and Snap's exports.
    static QStringList applicationFolders();
    // The icon of the catalogue key's application; empty when no entry names
    // one, or when neither the icon theme nor the file system has it.
    static QString iconName(const QString &key);
    static QString iconName(const QString &key, const QStringList &folders);
    // The Icon value of a desktop entry's main group (empty without one, or
    // when the desktop does not offer the entry).
    static QString entryIcon(const QString &desktopFile);
};
