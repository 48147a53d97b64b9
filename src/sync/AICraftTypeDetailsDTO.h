#pragma once

#include "library/wire/WireCodec.h"

// The craft type named in an AI crafts notification.
#define CORVANE_AI_CRAFT_TYPE_DETAILS_DTO_FIELDS(F)                                                          \
    F(Required, QString, name, "name")                                                                       \
    F(Required, QString, slug, "slug")

struct AICraftTypeDetailsDTO {
    CORVANE_WIRE_RECORD(AICraftTypeDetailsDTO, CORVANE_AI_CRAFT_TYPE_DETAILS_DTO_FIELDS)
};
