#pragma once

#include "home/SwiftDataMacHomeLibraryStore.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "platform/store/Store.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Applies pages through a callback (the library sync's part in these tests).
class ScriptedSyncer : public HomeNoteSyncing {
public:
    explicit ScriptedSyncer(std::function<void(const QList<FetchNoteDTO> &)> apply)
        : m_apply(std::move(apply)) {}
    void upsert(const QList<FetchNoteDTO> &page) override { m_apply(page); }

private:
    std::function<void(const QList<FetchNoteDTO> &)> m_apply;
};

// A home store over a fresh account library in a temporary folder, with
// helpers that add notes and tasks to it.
class HomeLibraryFiles {
protected:
    HomeLibraryFiles() {
        container = StoreContainer::open(dir.filePath(QStringLiteral("Library.store")),
                                         LibrarySchema::accountSchema());
        context = std::make_unique<StoreContext>(container);
        store = std::make_unique<SwiftDataMacHomeLibraryStore>(
            *context, [this](StoreContext &syncContext, const QString &untitled) {
                syncerTitles.append(untitled);
                return std::make_unique<ScriptedSyncer>(
                    [this, &syncContext](const QList<FetchNoteDTO> &page) { applyPage(syncContext, page); });
            });
    }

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

    // Inserts one note per server record, titled after the record (or not at all on "fail").
    static void applyPage(StoreContext &syncContext, const QList<FetchNoteDTO> &page) {
        for (const FetchNoteDTO &record : page) {
            auto *made = new Note;
            made->setId(QUuid::createUuid());
            made->setTitle(record.title.value_or(QString()));
            made->setTimestamp(at(record.id));
            made->setServerNoteId(QString::number(record.id));
            syncContext.insert(made);
        }
        for (const FetchNoteDTO &record : page) {
            if (record.title == QStringLiteral("fail")) {
                throw StoreError(StoreError::Kind::Save, QStringLiteral("scripted failure"));
            }
        }
        syncContext.save();
    }

    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container;
    std::unique_ptr<StoreContext> context;
    std::unique_ptr<SwiftDataMacHomeLibraryStore> store;
    QStringList syncerTitles;
};

class HomeStoreFixture : public ::testing::Test, protected HomeLibraryFiles {};
