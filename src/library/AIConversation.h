/*
 * Declares a stored chat through one field list, which the class here and the entity definition in
 * AIConversation.cpp both expand, so a new field is one new row. Each row gives presence, type,
 * getter, setter, stored name and flags.
 */
#pragma once

#include "platform/store/StoreEntity.h"

// Naming the type is enough here. AIMessage.h forward declares AIConversation in turn, so neither
// header includes the other.
class AIMessage;

// The local copy of one Ask AI chat. Deleting it deletes its messages.
#define CORVANE_AI_CONVERSATION_FIELDS(F)                                                                    \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Optional, Int64, serverId, setServerId, "serverId", Store::NoFlags)                                    \
    F(Optional, Int64, noteId, setNoteId, "noteId", Store::NoFlags)                                          \
    F(Optional, Text, noteTitle, setNoteTitle, "noteTitle", Store::NoFlags)                                  \
    F(Required, Text, title, setTitle, "title", Store::NoFlags)                                              \
    F(Required, Text, lastMessage, setLastMessage, "lastMessage", Store::NoFlags)                            \
    F(Required, Int64, messageCount, setMessageCount, "messageCount", Store::NoFlags)                        \
    F(Required, Bool, isStarred, setIsStarred, "isStarred", Store::NoFlags)                                  \
    F(Required, Bool, isArchived, setIsArchived, "isArchived", Store::NoFlags)                               \
    F(Required, Bool, isDeleted, setIsDeleted, "isDeleted", Store::NoFlags)                                  \
    F(Optional, Date, lastMessageAt, setLastMessageAt, "lastMessageAt", Store::NoFlags)                      \
    F(Required, Date, createdAt, setCreatedAt, "createdAt", Store::NoFlags)                                  \
    F(Optional, Date, messagesSyncedAt, setMessagesSyncedAt, "messagesSyncedAt", Store::NoFlags)

// Only `id` is unique; `serverId` is optional, so a chat can be stored without one. `isDeleted` is
// an ordinary stored flag, separate from deleting the object itself, which is what cascades to the
// messages.
class AIConversation : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(AIConversation, CORVANE_AI_CONVERSATION_FIELDS)
    CORVANE_STORE_TO_MANY(AIMessage, messages, setMessages, appendMessage)
};
