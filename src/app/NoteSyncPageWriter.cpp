/*
 * Hands each page of notes to the sync store and rolls the context back when that throws, passing
 * the error on to the caller.
 */
#include "NoteSyncPageWriter.h"

#include "platform/store/StoreContext.h"
#include "sync/NoteSyncStore.h"

// The store works on *m_context, so the context must stay declared before it: built first,
// destroyed last.
NoteSyncPageWriter::NoteSyncPageWriter(QSharedPointer<StoreContainer> library)
    : m_context(std::make_unique<StoreContext>(std::move(library))),
      m_store(std::make_unique<NoteSyncStore>(*m_context, untitledNoteTitle)) {}

NoteSyncPageWriter::~NoteSyncPageWriter() = default;

void NoteSyncPageWriter::upsert(const QList<FetchNoteDTO> &items) {
    try {
        m_store->upsert(items);
    } catch (...) {
        m_context->rollback();
        throw;
    }
}
