#pragma once

#include "library/wire/WireCodec.h"

// The kind of a study item, as the note details carry it.
#define CORVANE_CREATION_TYPE_DTO_FIELDS(F)                                                                  \
    F(Optional, QString, slug, "slug")                                                                       \
    F(Optional, QString, name, "name")

struct CreationTypeDTO {
    CORVANE_WIRE_RECORD(CreationTypeDTO, CORVANE_CREATION_TYPE_DTO_FIELDS)
};
