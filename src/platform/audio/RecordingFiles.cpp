/*
 * Chooses where recordings are written, and lists, checks and completes those an earlier run left
 * behind. Building a path or listing the leftovers goes through the folder check first, so these
 * calls may create the folder and can throw. Reading and rewriting the audio itself is handed to
 * the MP4 rewriter.
 */
#include "RecordingFiles.h"

#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/Mp4AudioRewriter.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <unistd.h>

namespace RecordingFiles {

namespace {

QString privateFolder(const QString &path) {
    // Someone else may have put something there first: accept only our own
    // real folder, and make sure nobody else can read it.
    if (!PrivateFiles::ensureFolder(path)) {
        throw AudioError(AudioError::Code::fileOpen,
                         QStringLiteral("The recordings folder isn’t safe to use."));
    }
    return path;
}

// The UUID keeps recordings with the same prefix apart. The prefix goes in as given, so it must
// not hold a path separator.
QString freshName(const QString &prefix) {
    return prefix + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
           QStringLiteral(".m4a");
}

} // namespace

QString privateDirectory() {
    return privateFolder(Paths::productDataDir() + QStringLiteral("/Recordings"));
}

QString newRecordingPath(const QString &prefix) {
    return privateDirectory() + QLatin1Char('/') + freshName(prefix);
}

QString newDictationPath(const QString &prefix) {
    // The temporary directory may be shared between users, so the user id is part of the folder's
    // name: user 1000 gets "corvane-dictations-1000".
    const QString folder = privateFolder(Paths::tempDir() + QStringLiteral("/corvane-dictations-") +
                                         QString::number(static_cast<qulonglong>(::getuid())));
    return folder + QLatin1Char('/') + freshName(prefix);
}

QStringList leftovers() {
    QDir folder(privateDirectory());
    QFileInfoList files = folder.entryInfoList({QStringLiteral("*.m4a")}, QDir::Files | QDir::NoSymLinks);
    // Ordered by the last write, not by when the recording started.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &file : files) {
        // Links were already left out by the listing; this also leaves out files that belong to
        // another user.
        if (file.ownerId() == ::getuid()) {
            paths.append(file.absoluteFilePath());
        }
    }
    return paths;
}

bool holdsAudio(const QString &path) {
    return Mp4AudioRewriter::holdsPacket(path.toStdString());
}

void completeLeftover(const QString &path) {
    const std::string native = path.toStdString();
    if (Mp4AudioRewriter::isFragmented(native)) {
        Mp4AudioRewriter::completeInPlace(native, AacFileWriter::primingSamples);
    }
}

} // namespace RecordingFiles
