#pragma once

#include "ask_ai/AIConversationDetailData.h"
#include "ask_ai/AIConversationsDataWrapper.h"
#include "ask_ai/AskAIData.h"
#include "ask_ai/DeleteConversationMessage.h"
#include "backend/APIResponse.h"

// The answers of the four Ask AI endpoints: the backend's usual envelope
// ("status_code", "success", "message" and "errors" required, "data" optional)
// around each payload. An answer is usable only with "success" true and, where
// the payload is read, "data" present; the callers judge that.
using AIConversationsListResponse = APIResponse<AIConversationsDataWrapper>;
using AIConversationDetailResponse = APIResponse<AIConversationDetailData>;
using AskAIResponse = APIResponse<AskAIData>;
using DeleteConversationResponse = APIResponse<DeleteConversationMessage>;

// The decoder of each answer, envelope and payload.
namespace AIResponses {
template <typename Payload> Decoder<APIResponse<Payload>> decoder() {
    return APIResponse<Payload>::decoder(&Payload::fromJson);
}
} // namespace AIResponses
