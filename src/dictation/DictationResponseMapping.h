#pragma once

#include "backend/DictationResponse.h"
#include "dictation/DictationEntry.h"
#include "dictation/DictationRequest.h"

// Turns one server dictation record into the history entry answering `request`.
namespace DictationResponseMapping {

// Throws DictationAPIError::incomplete when the record is not completed,
// DictationError::noSpeech when it has no text, and
// DictationAPIError::invalidResponse for a bad date or duration.
DictationEntry entry(const DictationResponse &response, const DictationRequest &request);

} // namespace DictationResponseMapping
