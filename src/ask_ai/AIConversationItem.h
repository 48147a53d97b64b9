/*
 * Describes one entry of the conversation list as a single field list, which the wire record macro
 * turns into the struct. List pages carry these items, and the list refresh hands them one by one
 * to the upsert callback, which matches local conversations by `id`.
 */
#pragma once

#include "library/wire/WireCodec.h"

// One conversation of the conversation list. The dates are RFC 3339 texts,
// read by whoever stores the item.
#define CORVANE_AI_CONVERSATION_ITEM_FIELDS(F)                                                               \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, title, "title")                                                                     \
    F(Optional, qint64, noteId, "noteId")                                                                    \
    F(Optional, QString, noteTitle, "noteTitle")                                                             \
    F(Required, qint64, messageCount, "messageCount")                                                        \
    F(Required, QString, lastMessageAt, "lastMessageAt")                                                     \
    F(Required, QString, createdAt, "createdAt")

struct AIConversationItem {
    // New fields go into the list above, with their necessity, type, member name and JSON key.
    CORVANE_WIRE_RECORD(AIConversationItem, CORVANE_AI_CONVERSATION_ITEM_FIELDS)
};
