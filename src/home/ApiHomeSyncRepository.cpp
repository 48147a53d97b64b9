/*
 * Turns one request for a page of notes into query items and hands back the decoded answer.
 */
#include "home/ApiHomeSyncRepository.h"

#include "backend/NetworkServiceProtocol.h"

QCoro::Task<FetchNotesResponse> ApiHomeSyncRepository::fetchNotes(qint64 page, qint64 limit,
                                                                  std::optional<QString> lastSyncDate) {
    QueryItems query{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("limit"), QString::number(limit)}};
    if (lastSyncDate) {
        query.append({QStringLiteral("lastSyncDate"), *lastSyncDate});
    }
    const QString path = QStringLiteral("notes");
    const QByteArray method = "GET";
    // The path, method and query are named locals, so they live in the coroutine frame across the
    // co_await below.
    auto requesting = m_api.request<FetchNotesResponse>(path, method, query, &FetchNotesResponse::fromJson);
    FetchNotesResponse response = co_await std::move(requesting);
    co_return response;
}
