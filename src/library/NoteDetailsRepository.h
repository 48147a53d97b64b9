#pragma once

#include "library/NoteDetailsRepositoryProtocol.h"
#include "library/RepositoryFinisher.h"

class Clock;
class Defaults;
class NetworkServiceProtocol;

// NoteDetailsRepositoryProtocol over the backend client. Main thread only;
// holds no state of its own.
class NoteDetailsRepository : public NoteDetailsRepositoryProtocol {
public:
    // Over the shared backend client, the standard defaults and the system clock.
    NoteDetailsRepository();
    NoteDetailsRepository(NetworkServiceProtocol &apiService, Defaults &defaults, Clock &clock);

    // Never judged and never stamped: the caller uses `data` only on success.
    QCoro::Task<APIResponse<NoteDetailsData>> fetchNoteDetails(qint64 noteId,
                                                               RequestContext context = {}) override;
    // An accepted update stamps "last_sync_date"; a refusal, or an acceptance
    // without the note, is decodingError.
    QCoro::Task<NoteDTO> updateNote(UpdateNoteRequest request, RequestContext context = {}) override;

private:
    NetworkServiceProtocol &m_apiService;
    RepositoryFinisher m_finisher;
};
