#pragma once

#include "library/NoteRepositoryProtocol.h"
#include "library/RepositoryFinisher.h"

class Clock;
class Defaults;
class NetworkServiceProtocol;

// NoteRepositoryProtocol over the backend client. A change the backend
// accepted stamps "last_sync_date" (see RepositoryFinisher). Main thread only;
// holds no state of its own.
class NoteRepository : public NoteRepositoryProtocol {
public:
    // Over the shared backend client, the standard defaults and the system clock.
    NoteRepository();
    NoteRepository(NetworkServiceProtocol &apiService, Defaults &defaults, Clock &clock);

    // A refusal, or an acceptance without the note, is decodingError.
    QCoro::Task<NoteDTO> createNote(CreateNoteRequest request, RequestContext context = {}) override;
    // A refusal is serverError; the answer's data is not looked at.
    QCoro::Task<void> deleteNote(qint64 noteId, qint64 deleteType, RequestContext context = {}) override;
    // A refusal is serverError; the answer's data is not looked at.
    QCoro::Task<void> restoreNote(qint64 noteId, RequestContext context = {}) override;
    // A refusal, or an acceptance without the message, is decodingError.
    QCoro::Task<RegenerateNoteResponseDTO> regenerateNote(qint64 noteId, RegenerateType type,
                                                          RequestContext context = {}) override;

private:
    NetworkServiceProtocol &m_apiService;
    RepositoryFinisher m_finisher;
};
