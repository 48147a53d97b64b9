#pragma once

#include "study/CraftDetailsDTO.h"
#include "study/CraftResponse.h"

// The answer of the fetch of one craft.
using CraftDetailsResponse = CraftResponse<CraftDetailsDTO>;
