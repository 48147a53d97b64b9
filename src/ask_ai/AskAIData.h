#pragma once

#include "ask_ai/AskAIMessageResponse.h"

// The payload of a question's answer: the conversation it went into (new or
// existing) and the answer itself.
#define CORVANE_ASK_AI_DATA_FIELDS(F)                                                                        \
    F(Required, qint64, conversationId, "conversationId")                                                    \
    F(Required, AskAIMessageResponse, message, "message")

struct AskAIData {
    CORVANE_WIRE_RECORD(AskAIData, CORVANE_ASK_AI_DATA_FIELDS)
};
