/*
 * Stands between a test and a working store so that the test can make chosen operations fail and
 * count how often saving and rolling back were asked for. A call goes through to the wrapped store
 * unless one of the two failure switches stops it first by throwing a StoreError, so a stopped
 * call never reaches that store. The wrapper keeps no library data, only its switches and
 * counters.
 */
#pragma once

#include "home/HomeLibraryStoring.h"
#include "platform/store/StoreError.h"

// Passes everything to a real store; the next `failingSaves` saves throw
// without writing (the pending changes stay, as with a real failed save).
class FailingLibraryStore : public HomeLibraryStoring {
public:
    // Holds a reference only, so the inner store must outlive this object.
    explicit FailingLibraryStore(HomeLibraryStoring &inner) : m_inner(inner) {}

    // With 2, the next two calls of save() throw and the third reaches the inner store.
    int failingSaves = 0;
    int saves = 0;
    int rollbacks = 0;
    // Unlike failingSaves, this does not run down: reads keep throwing until the test clears it.
    bool failReads = false;

    HomeLibraryPage loadLibrary(const NoteLibraryQuery &query, std::optional<qint64> limit) override {
        failIfAsked();
        return m_inner.loadLibrary(query, limit);
    }
    Note *noteWithID(const QUuid &id) override {
        failIfAsked();
        return m_inner.noteWithID(id);
    }
    Note *noteWithServerID(const QString &serverNoteID) override {
        failIfAsked();
        return m_inner.noteWithServerID(serverNoteID);
    }
    QList<Note *> notesAwaitingUpload() override {
        failIfAsked();
        return m_inner.notesAwaitingUpload();
    }
    NoteTask *taskWithID(const QUuid &id) override { return m_inner.taskWithID(id); }
    NoteTask *taskWithServerID(const QString &serverTaskID) override {
        failIfAsked();
        return m_inner.taskWithServerID(serverTaskID);
    }
    void upsertServerNotes(const QList<FetchNoteDTO> &page) override { m_inner.upsertServerNotes(page); }
    void upsertServerTasks(Note *note, const QList<FetchNoteTaskDTO> &tasks) override {
        m_inner.upsertServerTasks(note, tasks);
    }
    void insertNote(Note *note) override { m_inner.insertNote(note); }
    void insertTask(NoteTask *task) override { m_inner.insertTask(task); }
    void deleteNote(Note *note) override { m_inner.deleteNote(note); }
    void deleteTask(NoteTask *task) override { m_inner.deleteTask(task); }
    void deleteCraft(Craft *craft) override { m_inner.deleteCraft(craft); }
    void deleteAttachment(NoteAttachment *attachment) override { m_inner.deleteAttachment(attachment); }
    void save() override {
        // Counted before the failure check, so saves includes the attempts that threw.
        ++saves;
        if (failingSaves > 0) {
            --failingSaves;
            throw StoreError(StoreError::Kind::Save, QStringLiteral("scripted save failure"));
        }
        m_inner.save();
    }
    void rollback() override {
        ++rollbacks;
        m_inner.rollback();
    }

private:
    void failIfAsked() const {
        if (failReads) {
            throw StoreError(StoreError::Kind::Fetch, QStringLiteral("scripted read failure"));
        }
    }
    HomeLibraryStoring &m_inner;
};
