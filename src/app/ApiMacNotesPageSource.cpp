/*
 * Fetches one page of notes by building the GET query itself and awaiting the decoded response
 * from an API service it borrows.
 */
#include "ApiMacNotesPageSource.h"

#include "backend/NetworkServiceProtocol.h"

ApiMacNotesPageSource::ApiMacNotesPageSource(NetworkServiceProtocol &api) : m_api(api) {}

QCoro::Task<FetchNotesResponse> ApiMacNotesPageSource::fetchNotes(int page, int pageSize,
                                                                  std::optional<QString> lastSyncDate,
                                                                  CancelToken cancel) {
    QueryItems query{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("limit"), QString::number(pageSize)}};
    // Page 2 of size 50 without a date asks for page=2 and limit=50; the date item is left out,
    // not sent empty.
    if (lastSyncDate) {
        query.append({QStringLiteral("lastSyncDate"), *lastSyncDate});
    }
    const QString path = QStringLiteral("notes");
    const QByteArray method = QByteArrayLiteral("GET");
    const Decoder<FetchNotesResponse> decode = &FetchNotesResponse::fromJson;
    const RequestContext context = RequestContext::cancellable(std::move(cancel));
    auto fetching = m_api.request<FetchNotesResponse>(path, method, query, decode, context);
    co_return co_await std::move(fetching);
}
