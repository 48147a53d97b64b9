#pragma once

#include "library/wire/FetchNoteDTO.h"
#include "library/wire/MetaDTO.h"
#include "library/wire/WireCodec.h"

// The notes of one library page and the paging state.
#define CORVANE_FETCH_NOTES_DATA_DTO_FIELDS(F)                                                               \
    F(Required, QList<FetchNoteDTO>, items, "items")                                                         \
    F(Required, MetaDTO, meta, "meta")

struct FetchNotesDataDTO {
    CORVANE_WIRE_RECORD(FetchNotesDataDTO, CORVANE_FETCH_NOTES_DATA_DTO_FIELDS)
};
