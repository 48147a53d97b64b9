#pragma once

#include "app/NotesPageSource.h"
#include "sync/SyncRepository.h"

class NetworkServiceProtocol;

// The notes pages of library sync's repository (GET "notes" with "page",
// "limit" and, when known, "lastSyncDate"), cancellable with the reconciliation.
class ApiNotesPageSource : public NotesPageSource {
public:
    explicit ApiNotesPageSource(NetworkServiceProtocol &api);
    QCoro::Task<FetchNotesResponse> fetchNotes(int page, int pageSize, std::optional<QString> lastSyncDate,
                                               CancelToken cancel) override;

private:
    SyncRepository m_repository;
};
