#pragma once

#include "library/wire/FetchNoteDTO.h"

#include <QList>

// Writes pages of server notes into one library (a store context of its
// own): a note is found by its server id or inserted, with its tasks,
// crafts and attachments; each page is saved. Throws the store's error (the
// page is then not saved).
class NotePageWriting {
public:
    // The title of a note that comes without one.
    static inline const QString untitledNoteTitle = QStringLiteral("Untitled Note");

    virtual ~NotePageWriting() = default;
    virtual void upsert(const QList<FetchNoteDTO> &items) = 0;
};
