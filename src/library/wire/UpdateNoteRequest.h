#pragma once

#include "library/wire/WireCodec.h"

// Body of PUT "notes/update" when a note's content or flags change.
// `mediaFileIds` are the backend ids of the note's attachments; an empty list
// is sent as [], an absent one not at all.
#define CORVANE_UPDATE_NOTE_REQUEST_FIELDS(F)                                                                \
    F(Required, qint64, noteId, "note_id")                                                                   \
    F(Required, QString, title, "title")                                                                     \
    F(Required, QString, text, "text")                                                                       \
    F(Optional, qint64, tagId, "tag_id")                                                                     \
    F(Required, bool, isPinned, "is_pinned")                                                                 \
    F(Required, bool, isLocked, "is_locked")                                                                 \
    F(Optional, QList<qint64>, mediaFileIds, "media_file_ids")

struct UpdateNoteRequest {
    CORVANE_WIRE_RECORD(UpdateNoteRequest, CORVANE_UPDATE_NOTE_REQUEST_FIELDS)
};
