#pragma once

#include "library/wire/WireCodec.h"

// The body of a question: the note and conversation ids are left out when
// absent (a question over all notes, the first question of a conversation).
#define CORVANE_ASK_AI_REQUEST_FIELDS(F)                                                                     \
    F(Required, QString, question, "question")                                                               \
    F(Optional, qint64, noteId, "noteId")                                                                    \
    F(Optional, qint64, conversationId, "conversationId")

struct AskAIRequest {
    CORVANE_WIRE_RECORD(AskAIRequest, CORVANE_ASK_AI_REQUEST_FIELDS)
};
