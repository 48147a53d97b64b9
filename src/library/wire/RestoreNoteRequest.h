#pragma once

#include "library/wire/WireCodec.h"

// Body of PUT "notes/update" that brings a note back from the trash.
#define CORVANE_RESTORE_NOTE_REQUEST_FIELDS(F)                                                               \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, bool, restoreFromTrash, "restore_from_trash")

struct RestoreNoteRequest {
    CORVANE_WIRE_RECORD(RestoreNoteRequest, CORVANE_RESTORE_NOTE_REQUEST_FIELDS)
};
