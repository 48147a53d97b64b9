#pragma once

#include "home/HomeSyncRepositoryProtocol.h"

class NetworkServiceProtocol;

// The notes page request over the backend client: GET "notes" with "page",
// "limit" and, only when given, "lastSyncDate".
class ApiHomeSyncRepository : public HomeSyncRepositoryProtocol {
public:
    explicit ApiHomeSyncRepository(NetworkServiceProtocol &api) : m_api(api) {}

    QCoro::Task<FetchNotesResponse> fetchNotes(qint64 page, qint64 limit,
                                               std::optional<QString> lastSyncDate) override;

private:
    NetworkServiceProtocol &m_api;
};
