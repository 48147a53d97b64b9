#pragma once

#include "backend/RequestContext.h"
#include "library/wire/FetchNotesResponse.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// One page of the signed-in account's notes, optionally only those changed
// since a moment. Every reader of note pages holds the repository through this.
class SyncRepositoryProtocol {
public:
    virtual ~SyncRepositoryProtocol() = default;

    // The page as decoded, whatever its `success` and counters say; deciding
    // whether it is usable and what comes next is the caller's work.
    virtual QCoro::Task<FetchNotesResponse> fetchNotes(qint64 page, qint64 limit,
                                                       std::optional<QString> lastSyncDate,
                                                       RequestContext context = {}) = 0;
};
