/*
 * Gives tests a real object store in a temporary folder, opened in the order container, context,
 * store, since each is built on the one before. The helpers put notes and tasks in the store
 * without saving, so a test has to save before another context can see them.
 */
#pragma once

#include "home/ObjectStoreHomeLibraryStore.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/store/Store.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

// A home store over a fresh account library in a temporary folder, with
// helpers that add notes and tasks to it.
class HomeLibraryFiles {
protected:
    HomeLibraryFiles() {
        container = StoreContainer::open(dir.filePath(QStringLiteral("Library.store")),
                                         LibrarySchema::accountSchema());
        context = std::make_unique<StoreContext>(container);
        store = std::make_unique<ObjectStoreHomeLibraryStore>(*context);
    }

    // at(5) is second 1,700,000,005 of the Unix epoch in UTC, so stored times do not depend on the
    // real clock.
    static QDateTime at(qint64 seconds) {
        return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
    }

    // An unsaved note edited at `time` seconds after the base instant.
    Note *note(const QString &title, qint64 time) {
        auto *made = new Note;
        made->setId(QUuid::createUuid());
        made->setTitle(title);
        made->setTimestamp(at(time));
        made->setLastEdited(at(time));
        store->insertNote(made);
        return made;
    }

    NoteTask *task(Note *owner, const QString &title, qint64 time) {
        auto *made = new NoteTask;
        made->setId(QUuid::createUuid());
        made->setTitle(title);
        made->setTimestamp(at(time));
        if (owner) {
            // A task with an owner is only appended to that note; a null owner gives a
            // free-standing task, which has to be inserted directly.
            owner->appendTask(made);
        } else {
            store->insertTask(made);
        }
        return made;
    }

    // Drops what is pending and deletes every note, the trashed ones too.
    void clearLibrary() {
        context->rollback();
        NoteLibraryQuery trash;
        trash.trashed = true;
        for (const NoteLibraryQuery &query : {NoteLibraryQuery(), trash}) {
            for (Note *n : store->loadLibrary(query, std::nullopt).notes) {
                store->deleteNote(n);
            }
        }
        store->save();
    }

    static QStringList titles(const QList<Note *> &notes) {
        QStringList list;
        for (const Note *n : notes) {
            list.append(n->title());
        }
        return list;
    }

    // Members are destroyed in reverse order: the store goes before the context it refers to, then
    // the container, and the folder with the library file last.
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container;
    std::unique_ptr<StoreContext> context;
    std::unique_ptr<ObjectStoreHomeLibraryStore> store;
};

class HomeStoreFixture : public ::testing::Test, protected HomeLibraryFiles {};
