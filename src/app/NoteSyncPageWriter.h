#pragma once

#include "app/NotePageWriting.h"

#include <QSharedPointer>
#include <memory>

class NoteSyncStore;
class StoreContainer;
class StoreContext;

// Library sync's note writer over a store context of its own on one library.
// A page that fails is rolled back, so the next page starts from what is saved.
class NoteSyncPageWriter : public NotePageWriting {
public:
    explicit NoteSyncPageWriter(QSharedPointer<StoreContainer> library);
    ~NoteSyncPageWriter() override;

    void upsert(const QList<FetchNoteDTO> &items) override;

private:
    std::unique_ptr<StoreContext> m_context;
    std::unique_ptr<NoteSyncStore> m_store;
};
