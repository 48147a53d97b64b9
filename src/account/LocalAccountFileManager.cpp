/*
 * Carries out the account file operations on disk, treating a symbolic link as an item of its own,
 * not as its target.
 */
#include "LocalAccountFileManager.h"

#include "platform/core/PrivateFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

AccountFileManager &AccountFileManager::standard() {
    static LocalAccountFileManager manager;
    return manager;
}

bool LocalAccountFileManager::exists(const QString &path) const {
    const QFileInfo info(path);
    // QFileInfo::exists() follows links, so a dangling link needs the second test.
    return info.exists() || info.isSymLink();
}

bool LocalAccountFileManager::removeItem(const QString &path) {
    const QFileInfo info(path);
    // isDir() follows links as well; without the link test, removing a link could empty the folder
    // it points to.
    if (info.isDir() && !info.isSymLink()) {
        return QDir(path).removeRecursively();
    }
    return QFile::remove(path);
}

bool LocalAccountFileManager::moveItem(const QString &from, const QString &to) {
    if (exists(to) || !PrivateFiles::makeFolder(QFileInfo(to).absolutePath())) {
        return false;
    }
    return QDir().rename(from, to);
}

std::optional<QStringList> LocalAccountFileManager::contentsOfDirectory(const QString &path) const {
    const QDir dir(path);
    // A missing or unreadable folder gives nullopt, an empty one an empty list.
    if (!dir.exists() || !dir.isReadable()) {
        return std::nullopt;
    }
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
