#pragma once

#include "study/CraftResponse.h"
#include "study/GeneratedCraftDTO.h"

// The answer of the generate request; data is what the backend says about the accepted generation.
using GenerateCraftResponse = CraftResponse<GeneratedCraftDTO>;
