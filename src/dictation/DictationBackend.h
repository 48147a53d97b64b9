#pragma once

#include "backend/RequestContext.h"
#include "dictation/DictationEntry.h"
#include "dictation/DictationRequest.h"

#include <QCoroTask>
#include <QList>

// One page of server history as merged into this computer's history.
struct DictationHistoryPage {
    QList<DictationEntry> entries; // in server order
    qint64 page = 0;
    qint64 totalPages = 0;
};

// The dictation service as the session sees it: turn a recording into a
// history entry, read the account's history, page through the server's
// history, delete one entry, forget in-memory state. Main thread only.
// `context.cancel` stops an operation with CancelledError; `context.budget`
// bounds the waits for an unavailable service of the history requests.
class DictationBackend {
public:
    virtual ~DictationBackend() = default;

    virtual QCoro::Task<DictationEntry> transcribe(DictationRequest request, qint64 accountID,
                                                   RequestContext context = {}) = 0;
    // Newest first.
    virtual QCoro::Task<QList<DictationEntry>> cachedEntries(qint64 accountID,
                                                             RequestContext context = {}) = 0;
    virtual QCoro::Task<void> deleteEntry(DictationEntry entry, qint64 accountID,
                                          RequestContext context = {}) = 0;
    // `page` counts from 1.
    virtual QCoro::Task<DictationHistoryPage> fetchHistoryPage(qint64 accountID, qint64 page, qint64 limit,
                                                               RequestContext context = {}) = 0;
    virtual void resetCaches() = 0;
};
