/*
 * Gives store tests a temporary folder with paths for an account library and a craft catalogue,
 * opens each file under its own schema, and builds notes dated in seconds from one fixed base
 * time.
 */
#pragma once

#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "platform/store/Store.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

// A fresh account library file and craft catalogue file in a temporary folder.
class LibraryStoreTest : public ::testing::Test {
protected:
    static QDateTime at(qint64 seconds) {
        return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
    }

    QString accountPath() const { return m_dir.filePath(QStringLiteral("Accounts/42/Library.store")); }
    QString cataloguePath() const { return m_dir.filePath(QStringLiteral("Catalog/CraftTypes.store")); }
    QSharedPointer<StoreContainer> openAccount() const {
        return StoreContainer::open(accountPath(), LibrarySchema::accountSchema());
    }
    QSharedPointer<StoreContainer> openCatalogue() const {
        return StoreContainer::open(cataloguePath(), LibrarySchema::catalogueSchema());
    }

    // A note with the values its creators always give.
    static Note *newNote(const QString &title, qint64 time = 0) {
        auto *note = new Note;
        note->setId(QUuid::createUuid());
        note->setTitle(title);
        note->setTimestamp(at(time));
        return note;
    }

    // As a base-class member it is destroyed after the members of derived fixtures, so a
    // StoreContext held there closes before the folder is removed.
    QTemporaryDir m_dir;
};
