#pragma once

#include "library/wire/FetchNoteAttachmentDTO.h"
#include "library/wire/FetchNoteDTO.h"
#include "library/wire/FetchNoteTaskDTO.h"
#include "library/wire/FetchUserCraftDTO.h"

#include <QHash>
#include <QList>
#include <QString>

class Clock;
class Note;
class StoreContext;

// Writes pages of server notes into a store context: each note is matched to
// the local note with the same server id, updated or inserted with its
// crafts, tasks and attachments, and the page is saved once. The server wins
// for every field it sends; what only this device knows (local audio,
// transcript, upload flags, stored rich text) is kept. Nothing is deleted:
// trashed server notes stay as trashed notes and children the server no
// longer lists stay with their note.
//
// Dates are RFC 3339 with or without fractional seconds. A date that does not
// read never clears or moves a stored value: an update keeps it, a new row
// falls back (creation times to now, the rest to nothing).
//
// Main thread. Runs synchronously, so no other work on the main thread can
// write the same server id between a page's lookups and its save; the store's
// unique index on the server note id backs that up across contexts.
class NoteSyncStore {
public:
    // `modelContext` belongs to the caller and must outlive the store.
    // `untitledNote` is the title of a server note without one.
    NoteSyncStore(StoreContext &modelContext, QString untitledNote);
    NoteSyncStore(StoreContext &modelContext, QString untitledNote, Clock &clock);

    // Upserts one page and saves the context once (also for an empty page).
    // Throws StoreError when a lookup or the save fails; it never rolls back:
    // what was applied stays unsaved in the context for the caller to roll back.
    void upsert(const QList<FetchNoteDTO> &items);

    // The children of one note, matched by server id among the note's own
    // children; unmatched items are appended as new children. A matched
    // attachment is left unchanged. A note without a list of that kind gets one.
    void upsertCrafts(const QList<FetchUserCraftDTO> &items, Note *note);
    void upsertTasks(const QList<FetchNoteTaskDTO> &items, Note *note);
    void upsertAttachments(const QList<FetchNoteAttachmentDTO> &items, Note *note,
                           const QString &serverNoteId);

    StoreContext &modelContext() const { return m_context; }
    const QString &untitledNote() const { return m_untitledNote; }

    // True when the server's delete marker means the note is in the trash
    // ("TRASH" or the legacy "THRASH", in any letter case).
    static bool isTrashMarker(const std::optional<QString> &sourceOfDelete);
    // Each white-space separated word with its first letter in upper case
    // and the rest in lower case ("every WEEK" gives "Every Week").
    static QString capitalized(const QString &text);

private:
    QHash<QString, Note *> existingNotes(const QList<FetchNoteDTO> &items);
    void apply(const FetchNoteDTO &item, Note *note, bool inserted);
    QString resolvedText(const FetchNoteDTO &item, const Note *stored) const;

    StoreContext &m_context;
    QString m_untitledNote;
    Clock &m_clock;
};
