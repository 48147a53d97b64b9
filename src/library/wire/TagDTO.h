/*
 * Carries a tag through JSON with three optional members, so a missing or null key reads as
 * nullopt and is left out again on writing.
 */
#pragma once

#include "library/wire/WireCodec.h"

// A note's tag, as the note details carry it.
#define CORVANE_TAG_DTO_FIELDS(F)                                                                            \
    F(Optional, qint64, id, "id")                                                                            \
    F(Optional, QString, name, "name")                                                                       \
    F(Optional, QString, color, "color")

struct TagDTO {
    CORVANE_WIRE_RECORD(TagDTO, CORVANE_TAG_DTO_FIELDS)
};
