#pragma once

#include "study/GeneratedCraftDTO.h"
#include "study/CraftResponse.h"

// The answer of the generate request; data is what the backend says about the accepted generation.
using GenerateCraftResponse = CraftResponse<GeneratedCraftDTO>;
