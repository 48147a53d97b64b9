#pragma once

#include "backend/RequestContext.h"
#include "library/wire/CreateNoteRequest.h"
#include "library/wire/NoteDTO.h"
#include "library/wire/RegenerateNoteRequest.h"
#include "library/wire/RegenerateNoteResponseDTO.h"

#include <QCoroTask>

// Creating, trashing or deleting, restoring and regenerating notes on the
// backend. Every operation fails with the backend client's errors.
class NoteRepositoryProtocol {
public:
    virtual ~NoteRepositoryProtocol() = default;

    // POST "notes"; the created note.
    virtual QCoro::Task<NoteDTO> createNote(CreateNoteRequest request, RequestContext context = {}) = 0;
    // DELETE "notes"; `deleteType` 1 moves the note to the trash, 2 deletes it for good.
    virtual QCoro::Task<void> deleteNote(qint64 noteId, qint64 deleteType, RequestContext context = {}) = 0;
    // PUT "notes/update" bringing the note back from the trash.
    virtual QCoro::Task<void> restoreNote(qint64 noteId, RequestContext context = {}) = 0;
    // POST "notes/regenerate"; the new text arrives later with the library sync.
    virtual QCoro::Task<RegenerateNoteResponseDTO> regenerateNote(qint64 noteId, RegenerateType type,
                                                                  RequestContext context = {}) = 0;
};
