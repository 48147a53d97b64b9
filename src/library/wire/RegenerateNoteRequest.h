/*
 * Defines the body that asks for a note's title or summary to be made again. The choice is sent as
 * text through the codec in RegenerateType.h, so `RegenerateType::title` goes out as "TITLE".
 */
#pragma once

#include "library/wire/RegenerateType.h"
#include "library/wire/WireCodec.h"

// Body of POST "notes/regenerate".
#define CORVANE_REGENERATE_NOTE_REQUEST_FIELDS(F)                                                            \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, RegenerateType, regenerateType, "regenerate_type")

struct RegenerateNoteRequest {
    CORVANE_WIRE_RECORD(RegenerateNoteRequest, CORVANE_REGENERATE_NOTE_REQUEST_FIELDS)
};
