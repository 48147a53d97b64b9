#include "meetings/DesktopAppIcons.h"

#include "meetings/LinuxAppAliases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSet>
#include <QStandardPaths>

#include <memory>

// GIO's headers name a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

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

struct AppInfoUnref {
    void operator()(GDesktopAppInfo *info) const { g_object_unref(info); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, AppInfoUnref>;

// The entry as the desktop reads it: null for one the desktop does not offer
// (hidden, not an application, or its program is not installed).
AppInfo loadEntry(const QString &desktopFile) {
    AppInfo info(g_desktop_app_info_new_from_filename(QFile::encodeName(desktopFile).constData()));
    if (info && g_desktop_app_info_get_is_hidden(info.get())) {
        info.reset();
    }
    return info;
}

QString entryString(GDesktopAppInfo *info, const char *key) {
    char *value = g_desktop_app_info_get_string(info, key);
    const QString text = QString::fromUtf8(value).trimmed();
    g_free(value);
    return text;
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
    // The entry named like the application first. As on the desktop, the
    // first folder holding an id decides: a hidden entry there hides the
    // application's entries of the same id further down.
    for (const QString &id : candidateIds(*row)) {
        for (const QString &folder : folders) {
            const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
            if (QFileInfo::exists(path)) {
                const QString icon = entryIcon(path);
                if (iconExists(icon)) {
                    return icon;
                }
                break;
            }
        }
    }
    // Else an entry that claims one of its window classes, again only the
    // first of each id.
    QStringList classes;
    for (const QString &windowClass : row->windowClasses) {
        classes.append(windowClass.toLower());
    }
    QSet<QString> seen;
    for (const QString &folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.desktop")},
                                                                 QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (seen.contains(entry.fileName())) {
                continue;
            }
            seen.insert(entry.fileName());
            const AppInfo info = loadEntry(entry.filePath());
            if (info && classes.contains(entryString(info.get(), "StartupWMClass").toLower())) {
                const QString icon = entryString(info.get(), "Icon");
                if (iconExists(icon)) {
                    return icon;
                }
            }
        }
    }
    return {};
}

QString DesktopAppIcons::entryIcon(const QString &desktopFile) {
    const AppInfo info = loadEntry(desktopFile);
    return info ? entryString(info.get(), "Icon") : QString();
}
