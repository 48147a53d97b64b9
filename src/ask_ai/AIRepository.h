#pragma once

#include "ask_ai/AIRepositoryProtocol.h"

class NetworkServiceProtocol;

// AIRepositoryProtocol over the backend client:
//   GET    ask-ai/conversations        ?page&limit
//   GET    ask-ai/conversations/<id>   ?page&limit[&lastSyncDate]
//   POST   ask-ai/query                AskAIRequest as JSON
//   DELETE ask-ai/conversations/<id>
// Main thread only; holds no state of its own.
class AIRepository : public AIRepositoryProtocol {
public:
    // Over the shared backend client.
    AIRepository();
    explicit AIRepository(NetworkServiceProtocol &apiService);

    QCoro::Task<AIConversationsListResponse> fetchConversations(qint64 page, qint64 limit,
                                                                RequestContext context = {}) override;
    QCoro::Task<AIConversationDetailResponse> fetchConversation(qint64 conversationId, qint64 page,
                                                                qint64 limit,
                                                                std::optional<QString> lastSyncDate,
                                                                RequestContext context = {}) override;
    QCoro::Task<AskAIResponse> ask(AskAIRequest request, RequestContext context = {}) override;
    QCoro::Task<bool> deleteConversation(qint64 conversationId, RequestContext context = {}) override;

    // "ask-ai/conversations/" followed by the id in decimal.
    static QString conversationPath(qint64 conversationId);

private:
    NetworkServiceProtocol &m_apiService;
};
