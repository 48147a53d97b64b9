#include "RecordingFiles.h"

#include "platform/audio/AudioError.h"
#include "platform/core/Paths.h"

#include <QUuid>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingFiles {

QString privateDirectory() {
    const QString path = Paths::tempDir() + QStringLiteral("/corvane-recordings-") +
                         QString::number(static_cast<qulonglong>(::getuid()));
    const QByteArray native = path.toLocal8Bit();
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw AudioError(AudioError::Code::fileOpen,
                         QStringLiteral("Couldn’t create the recordings folder."));
    }
    // Someone else may have put something there first: accept only our own
    // real folder, and make sure nobody else can read it.
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        throw AudioError(AudioError::Code::fileOpen,
                         QStringLiteral("The recordings folder isn’t safe to use."));
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        throw AudioError(AudioError::Code::fileOpen,
                         QStringLiteral("The recordings folder isn’t safe to use."));
    }
    return path;
}

QString newRecordingPath(const QString &prefix) {
    return privateDirectory() + QLatin1Char('/') + prefix + QLatin1Char(' ') +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".m4a");
}

} // namespace RecordingFiles
