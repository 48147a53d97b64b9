#pragma once

#include "study/CraftResponse.h"
#include "study/CraftTypeDTO.h"

// The answer of the catalogue request; data lists the types in the server's order.
using CraftTypesResponse = CraftResponse<QList<CraftTypeDTO>>;
