/*
 * Defines a body that names the note whose details are wanted; the answer's payload is
 * NoteDetailsData.
 */
#pragma once

#include "library/wire/WireCodec.h"

// Body of POST "notes/get-details".
#define CORVANE_NOTE_DETAILS_REQUEST_FIELDS(F) F(Required, qint64, noteId, "note_id")

struct NoteDetailsRequest {
    CORVANE_WIRE_RECORD(NoteDetailsRequest, CORVANE_NOTE_DETAILS_REQUEST_FIELDS)
};
