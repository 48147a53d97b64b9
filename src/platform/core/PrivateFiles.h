#pragma once

#include <QString>

// Files and folders that hold the user's private data (settings, account
// libraries, audio): readable by their owner only, whatever the umask.
namespace PrivateFiles {

// Creates `path` and any missing parent (each created folder 0700) and makes
// `path` itself 0700. False when it cannot be created or is not a folder.
bool makeFolder(const QString &path);
// Makes an existing file 0600; false when it cannot.
bool restrictFile(const QString &path);
// Creates `path` empty with 0600 when it does not exist, and makes an
// existing one 0600; false when it cannot.
bool ensureFile(const QString &path);

} // namespace PrivateFiles
