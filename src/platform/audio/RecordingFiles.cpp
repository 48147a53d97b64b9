#include "RecordingFiles.h"

#include "platform/audio/AudioError.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFiles.h"

#include <QUuid>
#include <unistd.h>

namespace RecordingFiles {

QString privateDirectory() {
    const QString path = Paths::tempDir() + QStringLiteral("/corvane-recordings-") +
                         QString::number(static_cast<qulonglong>(::getuid()));
    // Someone else may have put something there first: accept only our own
    // real folder, and make sure nobody else can read it.
    if (!PrivateFiles::ensureFolder(path)) {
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
