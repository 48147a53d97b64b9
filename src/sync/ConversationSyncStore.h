#pragma once

#include "ask_ai/AIConversationItem.h"

class AIConversation;
class Clock;
class StoreContext;

// Writes the server's Ask AI conversation list into the library, one
// conversation per call: the local conversation with the same server id is
// updated (title, note, message count, last message time) or a new one is
// inserted with no messages; then the context is saved. What the user did on
// this device (star, archive, delete, messages, last message text) is kept.
//
// Times are RFC 3339 with or without fractional seconds. One that does not
// read never replaces a stored time: an update keeps it, a new conversation
// has no last message time and is created now.
//
// Main thread; the context belongs to the caller and must outlive the store.
class ConversationSyncStore {
public:
    explicit ConversationSyncStore(StoreContext &modelContext);
    ConversationSyncStore(StoreContext &modelContext, Clock &clock);

    // Throws StoreError when the lookup or the save fails; never rolls back
    // (what this call changed stays unsaved for the caller to roll back).
    AIConversation *upsert(const AIConversationItem &item);

    // upsert() through a store over `context`, in the shape the Ask AI
    // refresh takes it (AIConversationUpsert).
    static void upsertInto(StoreContext &context, const AIConversationItem &item);

private:
    StoreContext &m_context;
    Clock &m_clock;
};
