#pragma once

#include "sync/SyncRepositoryProtocol.h"

class NetworkServiceProtocol;

// GET "notes" with "page", "limit" and, only when given, "lastSyncDate" (sent
// exactly as passed; an empty text is sent empty). Keeps no state and adds no
// message, log line or retry: the backend client's errors reach the caller
// unchanged. Main thread.
class SyncRepository : public SyncRepositoryProtocol {
public:
    // Over the shared backend client.
    SyncRepository();
    explicit SyncRepository(NetworkServiceProtocol &networkService);

    QCoro::Task<FetchNotesResponse> fetchNotes(qint64 page, qint64 limit, std::optional<QString> lastSyncDate,
                                               RequestContext context = {}) override;

    static inline const QString path = QStringLiteral("notes");

private:
    NetworkServiceProtocol &m_networkService;
};
