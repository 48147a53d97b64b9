/*
 * Defines the fullest record of one note, answering a NoteDetailsRequest. It nests the
 * transcript's segments, the recording, the tasks, the tag and the generated study items, each
 * through its own record. Compared with a FetchNoteDTO it adds the segments but has no
 * attachments, rich text, publish state or trash state, so it can't stand in for a listed note.
 */
#pragma once

#include "library/wire/CreationDTO.h"
#include "library/wire/RecordingDetailsDTO.h"
#include "library/wire/SegmentDTO.h"
#include "library/wire/TagDTO.h"
#include "library/wire/TaskDTO.h"
#include "library/wire/WireCodec.h"

// Payload of the answer to POST "notes/get-details": everything the backend
// holds of one note. Every member may be missing. Unlike NoteDTO,
// `transcriptionMinutesUsed` is a whole number here.
#define CORVANE_NOTE_DETAILS_DATA_FIELDS(F)                                                                  \
    F(Optional, qint64, id, "id")                                                                            \
    F(Optional, QString, title, "title")                                                                     \
    F(Optional, QString, text, "text")                                                                       \
    F(Optional, QString, summary, "summary")                                                                 \
    F(Optional, QString, status, "status")                                                                   \
    F(Optional, QString, createdAt, "createdAt")                                                             \
    F(Optional, QString, updatedAt, "updatedAt")                                                             \
    F(Optional, bool, isPinned, "isPinned")                                                                  \
    F(Optional, bool, isLocked, "isLocked")                                                                  \
    F(Optional, QString, lastEditedAt, "lastEditedAt")                                                       \
    F(Optional, qint64, totalWordsCount, "totalWordsCount")                                                  \
    F(Optional, QString, language, "language")                                                               \
    F(Optional, QString, noteType, "noteType")                                                               \
    F(Optional, QString, transcriptionCost, "transcriptionCost")                                             \
    F(Optional, qint64, transcriptionMinutesUsed, "transcriptionMinutesUsed")                                \
    F(Optional, QList<SegmentDTO>, segments, "segments")                                                     \
    F(Optional, RecordingDetailsDTO, recordingDetails, "recording_details")                                  \
    F(Optional, QList<TaskDTO>, tasks, "tasks")                                                              \
    F(Optional, TagDTO, tag, "tag")                                                                          \
    F(Optional, QList<CreationDTO>, userNotesCreations, "userNotesCreations")

// Even `id` may be missing, so the note id that was asked for is the dependable way to tell which
// note this is. Absent and empty lists differ: without "segments" the answer says nothing of a
// transcript, while an empty list says there are none. Study items are under "userNotesCreations"
// as CreationDTO here, but under "userCrafts" as FetchUserCraftDTO in the listing, so code that
// handles both has to map each one. As in the listing, "recording_details" is the one snake-case
// key.
struct NoteDetailsData {
    CORVANE_WIRE_RECORD(NoteDetailsData, CORVANE_NOTE_DETAILS_DATA_FIELDS)
};
