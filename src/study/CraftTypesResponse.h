#pragma once

#include "study/CraftTypeDTO.h"
#include "study/CraftResponse.h"

// The answer of the catalogue request; data lists the types in the server's order.
using CraftTypesResponse = CraftResponse<QList<CraftTypeDTO>>;
