#pragma once

#include "library/wire/FetchNotesResponse.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// One page of the account's server notes changed since `lastSyncDate` (all
// notes without one): GET "notes" with "page", "limit" and "lastSyncDate".
// The home refresh holds the library sync's page request through this.
class HomeSyncRepositoryProtocol {
public:
    virtual ~HomeSyncRepositoryProtocol() = default;
    virtual QCoro::Task<FetchNotesResponse> fetchNotes(qint64 page, qint64 limit,
                                                       std::optional<QString> lastSyncDate) = 0;
};
