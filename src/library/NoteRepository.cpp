/*
 * Sends each note change to the backend with sendRecord and passes the answered envelope to a
 * RepositoryFinisher, which writes the sync stamp on success and throws on a refusal. Creating and
 * regenerating finish through recordOf because the caller gets a record back; deleting and
 * restoring finish through confirm, which looks only at `success`. An error thrown while sending
 * leaves at the co_await, before the finisher runs, so it writes no stamp.
 */
#include "library/NoteRepository.h"

#include "backend/APIService.h"
#include "library/RecordSending.h"
#include "library/wire/DeleteNoteRequest.h"
#include "library/wire/DeleteNoteResponseData.h"
#include "library/wire/RestoreNoteRequest.h"
#include "platform/async/Clock.h"
#include "platform/defaults/JsonFileDefaults.h"

// Each operation copies what it needs after the answer before it suspends,
// so a repository released meanwhile is never touched again.

NoteRepository::NoteRepository()
    : NoteRepository(APIService::shared(), JsonFileDefaults::standard(), SystemClock::shared()) {}

NoteRepository::NoteRepository(NetworkServiceProtocol &apiService, Defaults &defaults, Clock &clock)
    : m_apiService(apiService), m_finisher(defaults, clock) {}

QCoro::Task<NoteDTO> NoteRepository::createNote(CreateNoteRequest request, RequestContext context) {
    // The copy frees the coroutine from this repository, but it still refers to the same defaults
    // and clock, so those two must outlive the request.
    RepositoryFinisher finisher = m_finisher;
    auto sending = sendRecord<NoteDTO>(m_apiService, QStringLiteral("notes"), "POST", request, context);
    const APIResponse<NoteDTO> response = co_await std::move(sending);
    co_return finisher.recordOf(response);
}

QCoro::Task<void> NoteRepository::deleteNote(qint64 noteId, qint64 deleteType, RequestContext context) {
    RepositoryFinisher finisher = m_finisher;
    const DeleteNoteRequest request{.noteId = noteId, .deleteType = deleteType};
    auto sending =
        sendRecord<DeleteNoteResponseData>(m_apiService, QStringLiteral("notes"), "DELETE", request, context);
    const APIResponse<DeleteNoteResponseData> response = co_await std::move(sending);
    finisher.confirm(response);
}

QCoro::Task<void> NoteRepository::restoreNote(qint64 noteId, RequestContext context) {
    RepositoryFinisher finisher = m_finisher;
    const RestoreNoteRequest request{.noteId = noteId, .restoreFromTrash = true};
    auto sending = sendRecord<NoteDTO>(m_apiService, QStringLiteral("notes/update"), "PUT", request, context);
    const APIResponse<NoteDTO> response = co_await std::move(sending);
    // With confirm, a success whose `data` is empty still counts as restored; recordOf would throw
    // decodingError for it.
    finisher.confirm(response);
}

QCoro::Task<RegenerateNoteResponseDTO> NoteRepository::regenerateNote(qint64 noteId, RegenerateType type,
                                                                      RequestContext context) {
    RepositoryFinisher finisher = m_finisher;
    const RegenerateNoteRequest request{.noteId = noteId, .regenerateType = type};
    auto sending = sendRecord<RegenerateNoteResponseDTO>(m_apiService, QStringLiteral("notes/regenerate"),
                                                         "POST", request, context);
    const APIResponse<RegenerateNoteResponseDTO> response = co_await std::move(sending);
    // With `success` true and no `data`, the stamp is written first and decodingError thrown
    // after, so that error does not mean the backend refused.
    co_return finisher.recordOf(response);
}
