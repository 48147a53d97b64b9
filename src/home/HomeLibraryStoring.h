#pragma once

#include "library/NoteLibraryQuery.h"
#include "library/wire/FetchNoteDTO.h"

#include <QList>
#include <QUuid>
#include <optional>

class Craft;
class Note;
class NoteAttachment;
class NoteTask;

// What the home list shows in one read.
struct HomeLibraryPage {
    QList<Note *> notes;       // the list page, filtered and cut to the limit
    QList<Note *> pinnedNotes; // at most four, newest edit first, never trashed
    QList<NoteTask *> tasks;   // tasks of notes that are neither trashed nor locked
    qint64 totalCount = 0;     // notes outside the trash, whatever the query
};

// The home model's one door to the account's local library. Every operation
// is synchronous and runs on the main thread; object-store errors pass
// through unchanged. Changes stay pending until save(); rollback() drops them.
class HomeLibraryStoring {
public:
    virtual ~HomeLibraryStoring() = default;

    // The list page for `query` (at most `limit` notes; all when absent), the
    // pinned notes, the visible tasks and the library's size.
    virtual HomeLibraryPage loadLibrary(const NoteLibraryQuery &query, std::optional<qint64> limit) = 0;
    virtual Note *noteWithID(const QUuid &id) = 0;
    // The stored note with exactly this server note id, or null.
    virtual Note *noteWithServerID(const QString &serverNoteID) = 0;
    // Notes with a local recording the backend has no note for, trash left out.
    virtual QList<Note *> notesAwaitingUpload() = 0;
    virtual NoteTask *taskWithID(const QUuid &id) = 0;
    // The stored task with exactly this server task id, or null.
    virtual NoteTask *taskWithServerID(const QString &serverTaskID) = 0;
    // Applies one page of server notes and saves; on failure the context is
    // rolled back before the error goes up.
    virtual void upsertServerNotes(const QList<FetchNoteDTO> &page) = 0;
    // Applies the tasks the backend lists for `note`, matched by server id as
    // a page's are (none removed); left unsaved.
    virtual void upsertServerTasks(Note *note, const QList<FetchNoteTaskDTO> &tasks) = 0;

    virtual void insertNote(Note *note) = 0;
    virtual void insertTask(NoteTask *task) = 0;
    virtual void deleteNote(Note *note) = 0;
    virtual void deleteTask(NoteTask *task) = 0;
    virtual void deleteCraft(Craft *craft) = 0;
    virtual void deleteAttachment(NoteAttachment *attachment) = 0;

    virtual void save() = 0;
    virtual void rollback() = 0;
};
