#pragma once

#include "library/wire/FetchNoteDTO.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class StoreContext;

// Applies a page of server notes to a store context and saves it (the note
// sync store of library sync). Throws the store's errors.
class HomeNoteSyncing {
public:
    virtual ~HomeNoteSyncing() = default;
    virtual void upsert(const QList<FetchNoteDTO> &page) = 0;
};

// Makes the syncer of a context; `untitledTitle` names notes that come without a title.
using HomeNoteSyncFactory =
    std::function<std::unique_ptr<HomeNoteSyncing>(StoreContext &context, const QString &untitledTitle)>;
