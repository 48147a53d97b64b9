/*
 * Asks the backend for one page of notes: builds the query, names the decoder and hands both to
 * the network client, whose decoded response is returned as it is.
 */
#include "sync/SyncRepository.h"

#include "backend/APIService.h"

SyncRepository::SyncRepository() : SyncRepository(APIService::shared()) {}

SyncRepository::SyncRepository(NetworkServiceProtocol &networkService) : m_networkService(networkService) {}

QCoro::Task<FetchNotesResponse> SyncRepository::fetchNotes(qint64 page, qint64 limit,
                                                           std::optional<QString> lastSyncDate,
                                                           RequestContext context) {
    // Page 2 with a limit of 50 is sent as "page" = "2" and "limit" = "50".
    QueryItems query{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("limit"), QString::number(limit)}};
    // nullopt leaves the item out altogether, so the request is not narrowed by date.
    if (lastSyncDate) {
        query.append({QStringLiteral("lastSyncDate"), *lastSyncDate});
    }
    const Decoder<FetchNotesResponse> decode = &FetchNotesResponse::fromJson;
    // The client is a process-wide service; only it is used after the wait.
    NetworkServiceProtocol &client = m_networkService;
    auto fetching = client.request<FetchNotesResponse>(path, "GET", query, decode, context);
    FetchNotesResponse response = co_await std::move(fetching);
    co_return response;
}
