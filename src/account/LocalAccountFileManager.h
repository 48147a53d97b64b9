/*
 * Declares the disk-backed account file operations; the class holds no state.
 */
#pragma once

#include "account/AccountFileManager.h"

// AccountFileManager on the local file system.
class LocalAccountFileManager : public AccountFileManager {
public:
    bool exists(const QString &path) const override;
    bool removeItem(const QString &path) override;
    // Refuses to replace an existing `to`; creates its parent folder if needed.
    bool moveItem(const QString &from, const QString &to) override;
    std::optional<QStringList> contentsOfDirectory(const QString &path) const override;
};
