/*
 * Builds the path of an account's audio folder and deletes a recording only after checking that it
 * lies there.
 */
#include "home/AccountAudioFiles.h"

#include "account/AccountStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AccountAudioFiles {

QString segment(std::optional<qint64> accountID) {
    return accountID ? QString::number(*accountID) : QStringLiteral("none");
}

QString audioDirectory(std::optional<qint64> accountID, const QString &base) {
    const QString root = base.isEmpty() ? AccountStorage::applicationSupportDirectory() : base;
    return root + QStringLiteral("/Corvane/Accounts/") + segment(accountID) + QLatin1Char('/') +
           AccountStorage::audioFolderName;
}

bool removeOwnedFile(const QString &path, std::optional<qint64> accountID, const QString &base) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo file(path);
    // Both paths are made canonical so that links and ".." are resolved before the plain string
    // comparison below. The result is empty when the folder does not exist, which refuses the
    // removal. A file in a subfolder is refused too, since its parent is then not the folder
    // itself.
    const QString folder = QDir(audioDirectory(accountID, base)).canonicalPath();
    const QString canonical = file.canonicalFilePath();
    // A stored path may point anywhere (an old or damaged record): only the
    // account's own recordings are ever removed through it.
    if (folder.isEmpty() || canonical.isEmpty() || file.isSymLink() || !QFileInfo(canonical).isFile() ||
        QFileInfo(canonical).absolutePath() != folder) {
        return false;
    }
    return QFile::remove(canonical);
}

} // namespace AccountAudioFiles
