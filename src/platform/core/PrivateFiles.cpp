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
        if (parent != absolute && !QFileInfo(parent).isDir() && !makeFolder(parent)) {
            return false;
        }
        const QByteArray native = QFile::encodeName(absolute);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (!QFileInfo(absolute).isDir()) {
        return false;
    }
    return QFile::setPermissions(absolute, ownerOnlyFolder);
}

bool restrictFile(const QString &path) {
    return QFile::setPermissions(path, ownerOnlyFile);
}

bool ensureFile(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    const bool restricted = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return restricted;
}

} // namespace PrivateFiles
