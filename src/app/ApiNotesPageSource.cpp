/*
 * Fetches one page of notes by passing the page numbers, the optional date and a context that
 * carries the caller's cancel token to the sync repository.
 */
#include "ApiNotesPageSource.h"

ApiNotesPageSource::ApiNotesPageSource(NetworkServiceProtocol &api) : m_repository(api) {}

QCoro::Task<FetchNotesResponse> ApiNotesPageSource::fetchNotes(int page, int pageSize,
                                                               std::optional<QString> lastSyncDate,
                                                               CancelToken cancel) {
    const RequestContext context = RequestContext::cancellable(std::move(cancel));
    auto fetching = m_repository.fetchNotes(page, pageSize, std::move(lastSyncDate), context);
    co_return co_await std::move(fetching);
}
