/*
 * Sends note requests through the backend client. A fetch returns the whole envelope for the
 * caller to judge, while an update passes its envelope to the finisher, which gives back the note
 * or fails.
 */
#include "library/NoteDetailsRepository.h"

#include "backend/APIService.h"
#include "library/RecordSending.h"
#include "library/wire/NoteDetailsRequest.h"
#include "platform/async/Clock.h"
#include "platform/defaults/JsonFileDefaults.h"

NoteDetailsRepository::NoteDetailsRepository()
    : NoteDetailsRepository(APIService::shared(), JsonFileDefaults::standard(), SystemClock::shared()) {}

// The client is held by reference, so it has to outlive the repository.
NoteDetailsRepository::NoteDetailsRepository(NetworkServiceProtocol &apiService, Defaults &defaults,
                                             Clock &clock)
    : m_apiService(apiService), m_finisher(defaults, clock) {}

QCoro::Task<APIResponse<NoteDetailsData>> NoteDetailsRepository::fetchNoteDetails(qint64 noteId,
                                                                                  RequestContext context) {
    const NoteDetailsRequest request{.noteId = noteId};
    // `m_apiService` is read before the wait and no member is used after it, so the repository may
    // be released meanwhile.
    auto sending = sendRecord<NoteDetailsData>(m_apiService, QStringLiteral("notes/get-details"), "POST",
                                               request, context);
    APIResponse<NoteDetailsData> response = co_await std::move(sending);
    co_return response;
}

QCoro::Task<NoteDTO> NoteDetailsRepository::updateNote(UpdateNoteRequest request, RequestContext context) {
    // Copied before suspending: a repository released meanwhile is not touched again.
    RepositoryFinisher finisher = m_finisher;
    auto sending = sendRecord<NoteDTO>(m_apiService, QStringLiteral("notes/update"), "PUT", request, context);
    const APIResponse<NoteDTO> response = co_await std::move(sending);
    // Uses the local copy because `m_finisher` may no longer exist here.
    co_return finisher.recordOf(response);
}
