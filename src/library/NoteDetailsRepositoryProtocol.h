#pragma once

#include "backend/APIResponse.h"
#include "backend/RequestContext.h"
#include "library/wire/NoteDTO.h"
#include "library/wire/NoteDetailsData.h"
#include "library/wire/UpdateNoteRequest.h"

#include <QCoroTask>

// A note's full details, and changes to its content and flags. Every
// operation fails with the backend client's errors.
class NoteDetailsRepositoryProtocol {
public:
    virtual ~NoteDetailsRepositoryProtocol() = default;

    // POST "notes/get-details"; the envelope as it came, whatever its `success`.
    virtual QCoro::Task<APIResponse<NoteDetailsData>> fetchNoteDetails(qint64 noteId,
                                                                       RequestContext context = {}) = 0;
    // PUT "notes/update"; the note as the backend now holds it.
    virtual QCoro::Task<NoteDTO> updateNote(UpdateNoteRequest request, RequestContext context = {}) = 0;
};
