#pragma once

#include "library/wire/WireCodec.h"

// Body of DELETE "notes"; `deleteType` 1 moves the note to the trash, 2
// deletes it for good.
#define CORVANE_DELETE_NOTE_REQUEST_FIELDS(F)                                                                \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, qint64, deleteType, "delete_type")

struct DeleteNoteRequest {
    CORVANE_WIRE_RECORD(DeleteNoteRequest, CORVANE_DELETE_NOTE_REQUEST_FIELDS)
};
