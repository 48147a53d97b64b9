#pragma once

#include "ask_ai/AIResponses.h"
#include "ask_ai/AskAIRequest.h"
#include "backend/RequestContext.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// The Ask AI endpoints of the backend. Every operation fails with the
// backend client's error (APIError, NetworkError, CancelledError) unchanged;
// the first three answer the whole envelope and leave judging it to the caller.
class AIRepositoryProtocol {
public:
    virtual ~AIRepositoryProtocol() = default;

    // One page of the conversation list ("page" counts from 1).
    virtual QCoro::Task<AIConversationsListResponse> fetchConversations(qint64 page, qint64 limit,
                                                                        RequestContext context = {}) = 0;
    // One page of a conversation's messages; with `lastSyncDate` (RFC 3339,
    // UTC, whole seconds) only what changed since then.
    virtual QCoro::Task<AIConversationDetailResponse> fetchConversation(qint64 conversationId, qint64 page,
                                                                        qint64 limit,
                                                                        std::optional<QString> lastSyncDate,
                                                                        RequestContext context = {}) = 0;
    virtual QCoro::Task<AskAIResponse> ask(AskAIRequest request, RequestContext context = {}) = 0;
    // The envelope's "success".
    virtual QCoro::Task<bool> deleteConversation(qint64 conversationId, RequestContext context = {}) = 0;
};
