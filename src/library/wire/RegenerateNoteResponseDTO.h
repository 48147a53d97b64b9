#pragma once

#include "library/wire/WireCodec.h"

// Payload of the answer to POST "notes/regenerate"; the regenerated text
// itself arrives later with the library sync.
#define CORVANE_REGENERATE_NOTE_RESPONSE_DTO_FIELDS(F) F(Required, QString, message, "message")

struct RegenerateNoteResponseDTO {
    CORVANE_WIRE_RECORD(RegenerateNoteResponseDTO, CORVANE_REGENERATE_NOTE_RESPONSE_DTO_FIELDS)
};
