#pragma once

#include <QString>

// Where recordings in progress live: a folder of this user's only (mode 0700)
// inside the temporary directory, never the shared temporary folder itself.
namespace RecordingFiles {

// The private folder, created when missing. Throws AudioError (fileOpen) when
// it exists but is not a plain folder owned by this user.
QString privateDirectory();

// A new path in that folder: `prefix`, a space, a new upper-case UUID and
// ".m4a" ("Meeting 1B4E…-….m4a"). Nothing is created.
QString newRecordingPath(const QString &prefix);

} // namespace RecordingFiles
