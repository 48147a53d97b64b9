/*
 * Carries one required id, which toJson writes whatever its value, 0 included.
 */
#pragma once

#include "library/wire/WireCodec.h"

// Body of DELETE "notes/unpublish".
#define CORVANE_UNPUBLISH_REQUEST_FIELDS(F) F(Required, qint64, id, "id")

struct UnpublishRequest {
    CORVANE_WIRE_RECORD(UnpublishRequest, CORVANE_UNPUBLISH_REQUEST_FIELDS)
};
