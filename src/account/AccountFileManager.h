#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The file operations of the per-account storage, so that a failing removal
// can be shown in tests (the default works on the real file system).
class AccountFileManager {
public:
    virtual ~AccountFileManager() = default;

    virtual bool exists(const QString &path) const = 0;
    // Removes a file, or a folder with everything inside; true on success.
    virtual bool removeItem(const QString &path) = 0;
    // Moves a file or folder to `to`, making the folders above `to` as needed;
    // false when `to` exists or the move fails.
    virtual bool moveItem(const QString &from, const QString &to) = 0;
    // The names in a folder, hidden ones included; nullopt when it cannot be read.
    virtual std::optional<QStringList> contentsOfDirectory(const QString &path) const = 0;

    // The real file system.
    static AccountFileManager &standard();
};
