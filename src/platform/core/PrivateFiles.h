#pragma once

#include <QString>

// Folders and files that only this user can reach. A name that another local
// user got to first (a link, or something they own) is refused rather than
// used: whatever it holds could be theirs to swap.
namespace PrivateFiles {

// Makes `path` a folder of this user's with mode 0700: created when missing
// (missing parents with the usual mode), tightened when looser. False when it
// exists as a link, as something other than a folder, or owned by someone else,
// or cannot be created.
bool ensureFolder(const QString &path);

// Whether `path` is a regular file (not a link) owned by this user.
bool isOwnFile(const QString &path);

} // namespace PrivateFiles
