/*
 * Defines the note that comes back after a single note was changed. It is flat: in place of the
 * nested tag, tasks and recording of a FetchNoteDTO it has just a `tagId`. Id, title and text are
 * required and the other thirteen members may be missing.
 */
#pragma once

#include "library/wire/WireCodec.h"

// One note as the backend answers a create, an update or a restore.
// `lastEditedAt`, `createdAt` and `updatedAt` are the backend's date texts, kept as sent.
#define CORVANE_NOTE_DTO_FIELDS(F)                                                                           \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, title, "title")                                                                     \
    F(Required, QString, text, "text")                                                                       \
    F(Optional, QString, summary, "summary")                                                                 \
    F(Optional, QString, status, "status")                                                                   \
    F(Optional, QString, noteType, "noteType")                                                               \
    F(Optional, qint64, totalWordsCount, "totalWordsCount")                                                  \
    F(Optional, QString, transcriptionCost, "transcriptionCost")                                             \
    F(Optional, double, transcriptionMinutesUsed, "transcriptionMinutesUsed")                                \
    F(Optional, bool, isPinned, "isPinned")                                                                  \
    F(Optional, bool, isLocked, "isLocked")                                                                  \
    F(Optional, QString, lastEditedAt, "lastEditedAt")                                                       \
    F(Optional, QString, createdAt, "createdAt")                                                             \
    F(Optional, QString, updatedAt, "updatedAt")                                                             \
    F(Optional, QString, language, "language")                                                               \
    F(Optional, qint64, tagId, "tagId")

// A missing member says nothing about the note's value. With no "isPinned" in the answer, for
// example, the pinned state is unknown rather than false, so code that copies this record over a
// held note should test each optional member first. The listing differs both ways: FetchNoteDTO
// requires the flags, the status and the dates, but lets title and text be missing.
struct NoteDTO {
    CORVANE_WIRE_RECORD(NoteDTO, CORVANE_NOTE_DTO_FIELDS)
};
