#include "meetings/DesktopAppIcons.h"

#include "meetings/LinuxAppAliases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

namespace {

// Desktop file ids the application's own package installs, most specific first.
QStringList candidateIds(const LinuxAppAliases::Row &row) {
    QStringList ids;
    for (const QString &id : row.flatpakIds) {
        ids.append(id);
    }
    for (const QString &snap : row.snapNames) {
        ids.append(snap + QLatin1Char('_') + snap);
    }
    for (const QString &name : row.windowClasses + row.executables) {
        ids.append(name);
        ids.append(name.toLower());
    }
    ids.removeDuplicates();
    return ids;
}

// The StartupWMClass of an entry, lowercase (empty without one).
QString entryWindowClass(const QString &desktopFile) {
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QStringLiteral("[Desktop Entry]");
        } else if (inMain && line.startsWith(QStringLiteral("StartupWMClass="))) {
            return line.mid(15).trimmed().toLower();
        }
    }
    return {};
}

bool iconExists(const QString &icon) {
    if (icon.isEmpty()) {
        return false;
    }
    if (QFileInfo(icon).isAbsolute()) {
        return QFileInfo(icon).isFile();
    }
    return QIcon::hasThemeIcon(icon);
}

} // namespace

QStringList DesktopAppIcons::applicationFolders() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    folders.append(QDir::homePath() + QStringLiteral("/.local/share/flatpak/exports/share/applications"));
    folders.append(QStringLiteral("/var/lib/flatpak/exports/share/applications"));
    folders.append(QStringLiteral("/var/lib/snapd/desktop/applications"));
    folders.removeDuplicates();
    return folders;
}

QString DesktopAppIcons::iconName(const QString &key) {
    return iconName(key, applicationFolders());
}

QString DesktopAppIcons::iconName(const QString &key, const QStringList &folders) {
    const auto &rows = LinuxAppAliases::rows();
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const auto &r) { return r.key == key; });
    if (row == rows.cend()) {
        return {};
    }
    // The entry named like the application first, in the folders' order.
    for (const QString &id : candidateIds(*row)) {
        for (const QString &folder : folders) {
            const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
            if (QFileInfo::exists(path)) {
                const QString icon = entryIcon(path);
                if (iconExists(icon)) {
                    return icon;
                }
            }
        }
    }
    // Else an entry that claims one of its window classes.
    QStringList classes;
    for (const QString &windowClass : row->windowClasses) {
        classes.append(windowClass.toLower());
    }
    for (const QString &folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.desktop")},
                                                                 QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (classes.contains(entryWindowClass(entry.filePath()))) {
                const QString icon = entryIcon(entry.filePath());
                if (iconExists(icon)) {
                    return icon;
                }
            }
        }
    }
    return {};
}

QString DesktopAppIcons::entryIcon(const QString &desktopFile) {
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QStringLiteral("[Desktop Entry]");
        } else if (inMain && line.startsWith(QStringLiteral("Icon="))) {
            return line.mid(5).trimmed();
        }
    }
    return {};
}
