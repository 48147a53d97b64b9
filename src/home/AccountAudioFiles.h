#pragma once

#include <QString>
#include <optional>

// The folder of an account's recordings: <data>/Corvane/Accounts/<id or "none">/Audio.
namespace AccountAudioFiles {

QString segment(std::optional<qint64> accountID);
// Below `base` (the application data directory; the real one when empty).
QString audioDirectory(std::optional<qint64> accountID, const QString &base = QString());

// Removes the file at `path` only when it is a file directly inside the
// account's audio folder (links resolved); anything else is left alone.
// True when a file was removed.
bool removeOwnedFile(const QString &path, std::optional<qint64> accountID, const QString &base = QString());

} // namespace AccountAudioFiles
