#pragma once

#include <QString>

// Files and folders that hold the user's private data (settings, account
// libraries, audio, downloads): readable by their owner only, whatever the umask.
namespace PrivateFiles {

// Creates `path` and any missing parent (each created folder 0700) and makes
// `path` itself 0700. False when it cannot be created or is not a folder.
bool makeFolder(const QString &path);
// Makes an existing file 0600; false when it cannot.
bool restrictFile(const QString &path);
// Creates `path` empty with 0600 when it does not exist, and makes an
// existing one 0600; false when it cannot.
bool ensureFile(const QString &path);

// For folders in places other local users can reach first (caches, recordings
// in progress): a name that is a link or something they own is refused rather
// than used, since whatever it holds could be theirs to swap.
// Makes `path` a folder of this user's with mode 0700: created when missing
// (missing parents with the usual mode), tightened when looser. False when it
// exists as a link, as something other than a folder, or owned by someone else,
// or cannot be created.
bool ensureFolder(const QString &path);

// Whether `path` is a regular file (not a link) owned by this user.
bool isOwnFile(const QString &path);

} // namespace PrivateFiles
