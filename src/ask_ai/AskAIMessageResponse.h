/*
 * Lists the fields of an answer once, in a macro table that the record macro turns into the
 * struct.
 */
#pragma once

#include "library/AICitationDTO.h"
#include "library/wire/WireCodec.h"

// The answer to a question. Stored as an assistant message whatever `role` says.
#define CORVANE_ASK_AI_MESSAGE_RESPONSE_FIELDS(F)                                                            \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, role, "role")                                                                       \
    F(Required, QString, content, "content")                                                                 \
    F(Optional, QList<AICitationDTO>, citations, "citations")                                                \
    F(Required, QString, createdAt, "createdAt")

// Only `citations` is marked Optional, so an answer without sources is still a valid one; the
// other four entries are marked Required.
struct AskAIMessageResponse {
    CORVANE_WIRE_RECORD(AskAIMessageResponse, CORVANE_ASK_AI_MESSAGE_RESPONSE_FIELDS)
};
