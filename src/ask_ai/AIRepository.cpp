/*
 * Translates the chat operations into requests on the backend client. An operation builds its path
 * and, for the paged reads, its query, picks the decoder for its payload type and awaits the
 * client, whose errors pass through uncaught. Reads and questions return the whole envelope, so a
 * refusal reaches the caller as data; deletion is reduced to the success flag.
 */
#include "ask_ai/AIRepository.h"

#include "backend/APIService.h"

// Each operation copies its arguments into locals before it suspends and
// touches nothing of the repository after the answer, so a repository
// released meanwhile is never used again.

namespace {

// Page 2 with a limit of 100 becomes page=2 and limit=100. Neither value is checked here.
QueryItems pageQuery(qint64 page, qint64 limit) {
    return {{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("limit"), QString::number(limit)}};
}

} // namespace

AIRepository::AIRepository() : AIRepository(APIService::shared()) {}

// The client is held by reference and not owned, so it must be alive whenever an operation starts.
AIRepository::AIRepository(NetworkServiceProtocol &apiService) : m_apiService(apiService) {}

QString AIRepository::conversationPath(qint64 conversationId) {
    return QStringLiteral("ask-ai/conversations/") + QString::number(conversationId);
}

QCoro::Task<AIConversationsListResponse> AIRepository::fetchConversations(qint64 page, qint64 limit,
                                                                          RequestContext context) {
    const QString path = QStringLiteral("ask-ai/conversations");
    const std::optional<QueryItems> query = pageQuery(page, limit);
    // The decoder is chosen by the payload type inside the envelope, not by the envelope type that
    // the request names.
    const auto decode = AIResponses::decoder<AIConversationsDataWrapper>();
    auto fetching =
        m_apiService.request<AIConversationsListResponse>(path, "GET", query, decode, std::move(context));
    AIConversationsListResponse response = co_await std::move(fetching);
    co_return response;
}

QCoro::Task<AIConversationDetailResponse> AIRepository::fetchConversation(qint64 conversationId, qint64 page,
                                                                          qint64 limit,
                                                                          std::optional<QString> lastSyncDate,
                                                                          RequestContext context) {
    const QString path = conversationPath(conversationId);
    QueryItems items = pageQuery(page, limit);
    // Left out entirely when there is no earlier load, rather than sent as an empty value.
    if (lastSyncDate) {
        items.append({QStringLiteral("lastSyncDate"), *lastSyncDate});
    }
    const std::optional<QueryItems> query = items;
    const auto decode = AIResponses::decoder<AIConversationDetailData>();
    auto fetching =
        m_apiService.request<AIConversationDetailResponse>(path, "GET", query, decode, std::move(context));
    AIConversationDetailResponse response = co_await std::move(fetching);
    co_return response;
}

// The request is taken by value, so the coroutine holds its own copy while it waits.
QCoro::Task<AskAIResponse> AIRepository::ask(AskAIRequest request, RequestContext context) {
    const QString path = QStringLiteral("ask-ai/query");
    const auto decode = AIResponses::decoder<AskAIData>();
    auto asking = m_apiService.send<AskAIResponse>(path, "POST", request, decode, std::move(context));
    AskAIResponse response = co_await std::move(asking);
    co_return response;
}

QCoro::Task<bool> AIRepository::deleteConversation(qint64 conversationId, RequestContext context) {
    const QString path = conversationPath(conversationId);
    const auto decode = AIResponses::decoder<DeleteConversationMessage>();
    // The address alone names the conversation, so no query is passed.
    auto deleting = m_apiService.request<DeleteConversationResponse>(path, "DELETE", std::nullopt, decode,
                                                                     std::move(context));
    const DeleteConversationResponse response = co_await std::move(deleting);
    // The envelope's message is dropped here, which is why the caller words a refused deletion
    // itself.
    co_return response.success;
}
