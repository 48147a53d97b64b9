#pragma once

#include "library/wire/WireCodec.h"

// The kind of a study item (also read inside craft details).
#define CORVANE_FETCH_CRAFT_TYPE_DTO_FIELDS(F)                                                               \
    F(Required, QString, slug, "slug")                                                                       \
    F(Required, QString, name, "name")

struct FetchCraftTypeDTO {
    CORVANE_WIRE_RECORD(FetchCraftTypeDTO, CORVANE_FETCH_CRAFT_TYPE_DTO_FIELDS)
};
