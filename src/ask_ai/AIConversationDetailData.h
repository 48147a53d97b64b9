#pragma once

#include "ask_ai/AIPaginationInfo.h"
#include "ask_ai/AIServerMessage.h"

// One page of a conversation's messages. Only `messages` and the page count
// are used; the conversation fields come from the list and the answers.
#define CORVANE_AI_CONVERSATION_DETAIL_DATA_FIELDS(F)                                                        \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, title, "title")                                                                     \
    F(Optional, qint64, noteId, "noteId")                                                                    \
    F(Optional, QString, noteTitle, "noteTitle")                                                             \
    F(Optional, bool, isStarred, "isStarred")                                                                \
    F(Required, QList<AIServerMessage>, messages, "messages")                                                \
    F(Required, AIPaginationInfo, pagination, "pagination")

struct AIConversationDetailData {
    CORVANE_WIRE_RECORD(AIConversationDetailData, CORVANE_AI_CONVERSATION_DETAIL_DATA_FIELDS)
};
