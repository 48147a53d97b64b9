#pragma once

#include "ask_ai/AIDatabaseServiceProtocol.h"

class Clock;

// AIDatabaseServiceProtocol over one store context (shared with the chat
// model, which outlives nothing of it). Holds no state besides the context.
//
// Merging keeps questions asked on this device from showing twice: a local
// message without a server id adopts the first server message of the same
// role and text (Unicode canonical equivalence, no trimming, no case folding);
// server ids already known are skipped, and nothing is ever deleted.
class AIDatabaseService : public AIDatabaseServiceProtocol {
public:
    explicit AIDatabaseService(StoreContext &modelContext);
    AIDatabaseService(StoreContext &modelContext, const Clock &clock);

    StoreContext &modelContext() const override { return m_modelContext; }

    QList<AIConversation *> conversations() override;
    QList<AIMessage *> messages(AIConversation *conversation) override;
    void toggleStar(AIConversation *conversation) override;
    // With a conversation, the message joins it and becomes its last message.
    AIMessage *insertUserMessage(AIConversation *conversation, const QString &question) override;
    // Stored as "ASSISTANT" whatever the answer's role; an empty citation list
    // stores no citation text. The answer's time becomes the conversation's
    // last message time; a time that does not parse is the current time.
    AIMessage *storeAnswer(AIConversation *conversation, const AskAIMessageResponse &answer) override;
    // An empty page changes and saves nothing. Never touches the
    // conversation's own fields.
    void mergeServerMessages(AIConversation *conversation, const QList<AIServerMessage> &messages) override;

    // "USER" when `role` is USER in any letter case, else "ASSISTANT".
    static QString normalizedRole(const QString &role);
    // The JSON array text of `citations`.
    static QString citationsText(const QList<AICitationDTO> &citations);

private:
    // A server date text (with or without fractional seconds), else now.
    QDateTime serverTime(const QString &text) const;

    StoreContext &m_modelContext;
    const Clock &m_clock;
};
