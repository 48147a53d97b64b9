/*
 * Defines the chat entity and its `messages` link; the inverse name "conversation" has to match
 * the to-one link in AIMessage.cpp.
 */
#include "library/AIConversation.h"

#include "library/AIMessage.h"

CORVANE_STORE_DEFINE_ENTITY(AIConversation, "AIConversation", CORVANE_AI_CONVERSATION_FIELDS,
                            .toMany("messages", &AIMessage::entityDescriptor, QStringLiteral("conversation"),
                                    Store::DeleteRule::Cascade))
CORVANE_STORE_DEFINE_TO_MANY(AIConversation, AIMessage, messages, setMessages, appendMessage)
