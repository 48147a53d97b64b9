#pragma once

#include "backend/DictationResponse.h"
#include "dictation/MacDictationEntry.h"
#include "dictation/MacDictationRequest.h"

// Turns one server dictation record into the history entry answering `request`.
namespace MacDictationResponseMapping {

// Throws MacDictationAPIError::incomplete when the record is not completed,
// MacDictationError::noSpeech when it has no text, and
// MacDictationAPIError::invalidResponse for a bad date or duration.
MacDictationEntry entry(const DictationResponse &response, const MacDictationRequest &request);

} // namespace MacDictationResponseMapping
