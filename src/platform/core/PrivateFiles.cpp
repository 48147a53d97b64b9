/*
 * Creates files and folders with owner-only modes and tightens those that already exist. The mode
 * given at creation covers new entries only, so a later step checks or sets it again. makeFolder()
 * works by path and follows links, while ensureFile() and ensureFolder() open a descriptor that
 * refuses a link as the last part of the path and change the mode through it.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

bool makeFolder(const QString &path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QFileInfo existing(absolute);
    if (!existing.exists()) {
        const QString parent = existing.absolutePath();
        // Missing parents are made first, by recursion, so each gets 0700 as well; parents already
        // there keep their mode. The root folder is its own parent, which ends the recursion.
        if (parent != absolute && !QFileInfo(parent).isDir() && !makeFolder(parent)) {
            return false;
        }
        const QByteArray native = QFile::encodeName(absolute);
        // EEXIST is no failure: another process may have made the folder since the check, and the
        // stat() below decides.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat info {};
    if (::stat(QFile::encodeName(absolute).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    // Usually already private: only a looser folder is changed.
    return (info.st_mode & 0777) == 0700 || QFile::setPermissions(absolute, ownerOnlyFolder);
}

bool restrictFile(const QString &path) {
    return QFile::setPermissions(path, ownerOnlyFile);
}

bool ensureFile(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    // There is no O_TRUNC, so an existing file keeps its contents.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    const bool restricted = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return restricted;
}

bool ensureFolder(const QString &path) {
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0) {
        if (errno == ENOENT) {
            if (!QDir().mkpath(QFileInfo(path).absolutePath()) || ::mkdir(native.constData(), 0700) != 0) {
                if (errno != EEXIST) {
                    return false;
                }
            }
        } else if (errno != EEXIST) {
            return false;
        }
    }
    // Checked and tightened through one handle, so the name cannot be swapped
    // for a link in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // A folder of another user is refused even when its mode is already 0700.
    const bool own = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    const bool privateMode = own && ((info.st_mode & 0777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return privateMode;
}

bool isOwnFile(const QString &path) {
    struct stat info {};
    // lstat() judges a link itself, so a link to the user's own file gives false.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace PrivateFiles
