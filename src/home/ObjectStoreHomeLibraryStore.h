#pragma once

#include "home/HomeLibraryStoring.h"

#include <memory>

class NoteSyncStore;
class StoreContext;

// The home library over one store context of the account's library. The
// audio-only and text-only filters run in SQL with the same meaning as
// hasAudio(), so a large library is never loaded whole for them.
class ObjectStoreHomeLibraryStore : public HomeLibraryStoring {
public:
    static inline const QString untitledNoteTitle = QStringLiteral("Untitled Note");
    static constexpr qint64 pinnedLimit = 4;

    // `context` must outlive the store; its note sync store is made on first use.
    explicit ObjectStoreHomeLibraryStore(StoreContext &context);
    ~ObjectStoreHomeLibraryStore() override;

    HomeLibraryPage loadLibrary(const NoteLibraryQuery &query, std::optional<qint64> limit) override;
    Note *noteWithID(const QUuid &id) override;
    Note *noteWithServerID(const QString &serverNoteID) override;
    QList<Note *> notesAwaitingUpload() override;
    NoteTask *taskWithID(const QUuid &id) override;
    NoteTask *taskWithServerID(const QString &serverTaskID) override;
    void upsertServerNotes(const QList<FetchNoteDTO> &page) override;
    void upsertServerTasks(Note *note, const QList<FetchNoteTaskDTO> &tasks) override;

    void insertNote(Note *note) override;
    void insertTask(NoteTask *task) override;
    void deleteNote(Note *note) override;
    void deleteTask(NoteTask *task) override;
    void deleteCraft(Craft *craft) override;
    void deleteAttachment(NoteAttachment *attachment) override;

    void save() override;
    void rollback() override;

    StoreContext &context() const { return m_context; }

    // A note has audio when it has a length above 0, or a server URL or local
    // path at all (an empty text counts).
    static bool hasAudio(const Note &note);
    // hasAudio() as a store predicate.
    static Store::Predicate audioPredicate();
    // The list predicate of `query` including its audio-only / text-only condition
    // (audio-only wins when both are set).
    static Store::FetchDescriptor listDescriptor(const NoteLibraryQuery &query, std::optional<qint64> limit);

private:
    NoteSyncStore &syncer();
    StoreContext &m_context;
    std::unique_ptr<NoteSyncStore> m_syncer;
};
