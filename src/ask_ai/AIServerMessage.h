#pragma once

#include "library/AICitationDTO.h"
#include "library/wire/WireCodec.h"

// One stored message of a conversation page. `role` is "USER" or
// "ASSISTANT" in any letter case (anything but USER counts as an answer);
// `content` of an answer is markdown.
#define CORVANE_AI_SERVER_MESSAGE_FIELDS(F)                                                                  \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, role, "role")                                                                       \
    F(Required, QString, content, "content")                                                                 \
    F(Required, QString, createdAt, "createdAt")                                                             \
    F(Optional, QList<AICitationDTO>, citations, "citations")

struct AIServerMessage {
    CORVANE_WIRE_RECORD(AIServerMessage, CORVANE_AI_SERVER_MESSAGE_FIELDS)
};
