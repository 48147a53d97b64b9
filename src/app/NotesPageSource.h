#pragma once

#include "library/wire/FetchNotesResponse.h"
#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// One page of the notes listing since a sync date: what a reconciliation
// reads of the backend. Throws the backend client's errors.
class NotesPageSource {
public:
    virtual ~NotesPageSource() = default;
    virtual QCoro::Task<FetchNotesResponse>
    fetchNotes(int page, int pageSize, std::optional<QString> lastSyncDate, CancelToken cancel) = 0;
};
