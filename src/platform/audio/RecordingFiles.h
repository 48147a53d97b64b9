#pragma once

#include <QString>
#include <QStringList>

// Where recordings in progress live: a folder of this user's only (mode 0700)
// in the product's data folder (XDG data home), which survives a restart,
// unlike the temporary folder. A recording cut off by a crash, a kill or a
// shutdown stays there until the user saves or discards it.
namespace RecordingFiles {

// The private folder, created when missing. Throws AudioError (fileOpen) when
// it exists but is not a plain folder owned by this user.
QString privateDirectory();

// A new path in that folder: `prefix`, a space, a new upper-case UUID and
// ".m4a" ("Meeting 1B4E…-….m4a"). Nothing is created.
QString newRecordingPath(const QString &prefix);

// The same for a dictation's short recording, in a private folder of the
// temporary directory: dictations are not offered back after a crash.
QString newDictationPath(const QString &prefix);

// The recordings in that folder, oldest first: at start-up, the ones an
// earlier run left behind. Nothing is read, changed or removed.
QStringList leftovers();

// Whether a leftover holds at least one whole audio packet (one cut off right
// after its start holds only its header). Throws AudioError (fileOpen) when it
// cannot be read now.
bool holdsAudio(const QString &path);

// Makes a leftover whole: a file cut off while recording (still fragmented)
// is rewritten into its plain form, keeping every complete packet; a
// finished file is left as it is. Slow for long files: not on the main
// thread. Throws AudioError; the file then still ends at its last whole
// packet (when there was no room to rewrite it) or stays as it was.
void completeLeftover(const QString &path);

} // namespace RecordingFiles
