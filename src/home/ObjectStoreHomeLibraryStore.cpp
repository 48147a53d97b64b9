/*
 * Serves the home library from a single store context. Reads are built as predicates and fetched
 * through the context, server data goes through a sync store on that same context, and inserts and
 * deletes are passed straight to it. With autosave off, such changes wait for save() or are
 * dropped by rollback(), which both act on the whole context and not on one record.
 */
#include "home/ObjectStoreHomeLibraryStore.h"

#include "library/Craft.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"
#include "platform/store/StoreContext.h"
#include "sync/NoteSyncStore.h"

using Store::FetchDescriptor;
using Store::Predicate;
using Store::SortDescriptor;

ObjectStoreHomeLibraryStore::ObjectStoreHomeLibraryStore(StoreContext &context) : m_context(context) {
    // This changes the context itself, so it also holds for other code that uses the same context.
    m_context.setAutosaveEnabled(false);
}

// Defined here because destroying the unique_ptr needs the complete NoteSyncStore, which the
// header only declares.
ObjectStoreHomeLibraryStore::~ObjectStoreHomeLibraryStore() = default;

// The in-memory twin of audioPredicate(). Change both together, or filtered lists and this test
// will disagree about a note.
bool ObjectStoreHomeLibraryStore::hasAudio(const Note &note) {
    return note.audioLength() > 0 || note.serverAudioUrl().has_value() || note.localAudioPath().has_value();
}

Predicate ObjectStoreHomeLibraryStore::audioPredicate() {
    // A length that is not a number is stored as absent; "> 0" is then not
    // true, as for the number itself.
    return (Predicate::greaterThan(QStringLiteral("audioLength"), 0.0) ||
            Predicate::isNotNull(QStringLiteral("serverAudioUrl"))) ||
           Predicate::isNotNull(QStringLiteral("localAudioPath"));
}

FetchDescriptor ObjectStoreHomeLibraryStore::listDescriptor(const NoteLibraryQuery &query,
                                                            std::optional<qint64> limit) {
    FetchDescriptor descriptor = query.fetchDescriptor(limit, 0);
    if (query.audioOnly) {
        // Joined to the query's own predicate, so the limit counts matching notes: a limit of 20
        // gives up to 20 notes with audio, not the remainder of 20 mixed ones.
        descriptor.predicate = descriptor.predicate && audioPredicate();
    } else if (query.textOnly) {
        descriptor.predicate = descriptor.predicate && !audioPredicate();
    }
    return descriptor;
}

HomeLibraryPage ObjectStoreHomeLibraryStore::loadLibrary(const NoteLibraryQuery &query,
                                                         std::optional<qint64> limit) {
    HomeLibraryPage page;
    // No limit loads all matching notes. A limit of zero or less skips the fetch and leaves the
    // list empty, while the rest of the page is still filled.
    if (!limit || *limit > 0) {
        page.notes = m_context.fetch<Note>(listDescriptor(query, limit));
    }

    // A fresh query, so the filters of `query` do not narrow the pinned notes.
    NoteLibraryQuery pinned;
    pinned.pinnedOnly = true;
    page.pinnedNotes = m_context.fetch<Note>(pinned.fetchDescriptor(pinnedLimit, 0));

    // The empty predicate sets no condition, so tasks are fetched newest first and then narrowed
    // by their notes.
    const FetchDescriptor allTasks(Predicate(),
                                   {SortDescriptor(QStringLiteral("timestamp"), SortDescriptor::Descending)});
    // The tasks' notes are only tested, by key, not loaded: a row shows its note when it needs it.
    const Predicate openNote =
        Predicate::isNotTrue(QStringLiteral("isTrashed")) && Predicate::isNotTrue(QStringLiteral("isLocked"));
    page.tasks = m_context.filterByRelated(m_context.fetch<NoteTask>(allTasks), QStringLiteral("note"), openNote);

    // Counted with a default query and no limit, so the total does not depend on the filters or
    // limit passed in.
    page.totalCount = m_context.fetchCount<Note>(NoteLibraryQuery().fetchDescriptor(std::nullopt, 0));
    return page;
}

Note *ObjectStoreHomeLibraryStore::noteWithID(const QUuid &id) {
    const auto found = m_context.fetch<Note>(FetchDescriptor(Predicate::equals(QStringLiteral("id"), id)));
    // Gives nullptr when nothing matches. If several records matched, the first fetched one would
    // be returned, and no order is asked for.
    return found.value(0, nullptr);
}

Note *ObjectStoreHomeLibraryStore::noteWithServerID(const QString &serverNoteID) {
    const auto found = m_context.fetch<Note>(
        FetchDescriptor(Predicate::equals(QStringLiteral("serverNoteId"), serverNoteID)));
    return found.value(0, nullptr);
}

// A note waits for upload when it has a local audio path but no server id yet. Other conditions,
// such as a running upload, are left to the caller.
QList<Note *> ObjectStoreHomeLibraryStore::notesAwaitingUpload() {
    const FetchDescriptor waiting(Predicate::isNull(QStringLiteral("serverNoteId")) &&
                                  Predicate::isNotNull(QStringLiteral("localAudioPath")));
    QList<Note *> notes;
    for (Note *note : m_context.fetch<Note>(waiting)) {
        // An unset trash flag counts as not trashed, so such a note stays in the list.
        if (!note->isTrashed().value_or(false)) {
            notes.append(note);
        }
    }
    return notes;
}

NoteTask *ObjectStoreHomeLibraryStore::taskWithID(const QUuid &id) {
    const auto found =
        m_context.fetch<NoteTask>(FetchDescriptor(Predicate::equals(QStringLiteral("id"), id)));
    return found.value(0, nullptr);
}

NoteTask *ObjectStoreHomeLibraryStore::taskWithServerID(const QString &serverTaskID) {
    const auto found = m_context.fetch<NoteTask>(
        FetchDescriptor(Predicate::equals(QStringLiteral("serverTaskId"), serverTaskID)));
    return found.value(0, nullptr);
}

NoteSyncStore &ObjectStoreHomeLibraryStore::syncer() {
    if (!m_syncer) {
        // Built on the same context, so what it changes is saved or rolled back together with this
        // store's own changes.
        m_syncer = std::make_unique<NoteSyncStore>(m_context, untitledNoteTitle);
    }
    return *m_syncer;
}

void ObjectStoreHomeLibraryStore::upsertServerTasks(Note *note, const QList<FetchNoteTaskDTO> &tasks) {
    // Unlike upsertServerNotes(), this does not roll back on an exception; that is left to the
    // caller.
    syncer().upsertTasks(tasks, note);
}

void ObjectStoreHomeLibraryStore::upsertServerNotes(const QList<FetchNoteDTO> &page) {
    try {
        syncer().upsert(page);
    } catch (...) {
        // Drops a page that was applied only in part. Other unsaved changes in the context go with
        // it, so save those before calling. The exception is passed on.
        m_context.rollback();
        throw;
    }
}

void ObjectStoreHomeLibraryStore::insertNote(Note *note) {
    m_context.insert(note);
}

void ObjectStoreHomeLibraryStore::insertTask(NoteTask *task) {
    m_context.insert(task);
}

void ObjectStoreHomeLibraryStore::deleteNote(Note *note) {
    m_context.remove(note);
}

void ObjectStoreHomeLibraryStore::deleteTask(NoteTask *task) {
    m_context.remove(task);
}

void ObjectStoreHomeLibraryStore::deleteCraft(Craft *craft) {
    m_context.remove(craft);
}

void ObjectStoreHomeLibraryStore::deleteAttachment(NoteAttachment *attachment) {
    m_context.remove(attachment);
}

void ObjectStoreHomeLibraryStore::save() {
    // An exception passes through without a rollback, so the caller decides whether to drop the
    // pending changes.
    m_context.save();
}

void ObjectStoreHomeLibraryStore::rollback() {
    m_context.rollback();
}
