#pragma once

#include "library/wire/WireCodec.h"

// The payload of a deletion's answer; its text is not used.
#define CORVANE_DELETE_CONVERSATION_MESSAGE_FIELDS(F) F(Required, QString, message, "message")

struct DeleteConversationMessage {
    CORVANE_WIRE_RECORD(DeleteConversationMessage, CORVANE_DELETE_CONVERSATION_MESSAGE_FIELDS)
};
