#pragma once

#include "library/wire/WireCodec.h"

// Payload of the answer to DELETE "notes".
#define CORVANE_DELETE_NOTE_RESPONSE_DATA_FIELDS(F) F(Required, qint64, noteId, "note_id")

struct DeleteNoteResponseData {
    CORVANE_WIRE_RECORD(DeleteNoteResponseData, CORVANE_DELETE_NOTE_RESPONSE_DATA_FIELDS)
};
