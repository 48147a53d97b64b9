/*
 * Describes one page of the conversation list: its items, plus the paging block whose page count
 * tells the refresh loop where to stop.
 */
#pragma once

#include "ask_ai/AIConversationItem.h"
#include "ask_ai/AIPaginationInfo.h"

// One page of the conversation list.
#define CORVANE_AI_CONVERSATIONS_DATA_WRAPPER_FIELDS(F)                                                      \
    F(Required, QList<AIConversationItem>, data, "data")                                                     \
    F(Required, AIPaginationInfo, pagination, "pagination")

struct AIConversationsDataWrapper {
    CORVANE_WIRE_RECORD(AIConversationsDataWrapper, CORVANE_AI_CONVERSATIONS_DATA_WRAPPER_FIELDS)
};
