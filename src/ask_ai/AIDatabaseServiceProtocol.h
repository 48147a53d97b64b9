#pragma once

#include "ask_ai/AIServerMessage.h"
#include "ask_ai/AskAIMessageResponse.h"

#include <QList>
#include <QString>

class AIConversation;
class AIMessage;
class StoreContext;

// The local cache of the Ask AI chat over an account's library store. Every
// operation is synchronous, main thread only, and throws the store's
// StoreError unchanged; none calls the backend.
class AIDatabaseServiceProtocol {
public:
    virtual ~AIDatabaseServiceProtocol() = default;

    // The store context the cache works in; its users perform their own
    // steps on it (creating and deleting conversations, statuses, saving).
    virtual StoreContext &modelContext() const = 0;

    // Conversations that are not archived, latest message first.
    virtual QList<AIConversation *> conversations() = 0;
    // The conversation's messages, oldest first.
    virtual QList<AIMessage *> messages(AIConversation *conversation) = 0;
    // Flips the star (kept on this computer only) and saves.
    virtual void toggleStar(AIConversation *conversation) = 0;
    // Stores the user's question as "sending" before it is sent, and saves.
    virtual AIMessage *insertUserMessage(AIConversation *conversation, const QString &question) = 0;
    // Stores the backend's answer as a "sent" assistant message, and saves.
    virtual AIMessage *storeAnswer(AIConversation *conversation, const AskAIMessageResponse &answer) = 0;
    // Merges one page of the backend's messages into the conversation, and saves.
    virtual void mergeServerMessages(AIConversation *conversation,
                                     const QList<AIServerMessage> &messages) = 0;
};
