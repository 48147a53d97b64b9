/*
 * Declares a notes page source that talks to the network service directly.
 */
#pragma once

#include "app/MacNotesPageSource.h"

class NetworkServiceProtocol;

// GET "notes" with "page", "limit" and, when known, "lastSyncDate".
class ApiMacNotesPageSource : public MacNotesPageSource {
public:
    explicit ApiMacNotesPageSource(NetworkServiceProtocol &api);
    QCoro::Task<FetchNotesResponse> fetchNotes(int page, int pageSize, std::optional<QString> lastSyncDate,
                                               CancelToken cancel) override;

private:
    // Borrowed, so the service must outlive this source and the fetches it has running.
    NetworkServiceProtocol &m_api;
};
