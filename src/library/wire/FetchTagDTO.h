/*
 * Describes the tag nested in a FetchNoteDTO. A note has at most one, and a note without one
 * leaves it out.
 */
#pragma once

#include "library/wire/WireCodec.h"

// The tag of a note of a library page.
#define CORVANE_FETCH_TAG_DTO_FIELDS(F)                                                                      \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, name, "name")                                                                       \
    F(Required, QString, color, "color")

// `color` is kept as text, and no format is checked here.
struct FetchTagDTO {
    CORVANE_WIRE_RECORD(FetchTagDTO, CORVANE_FETCH_TAG_DTO_FIELDS)
};
