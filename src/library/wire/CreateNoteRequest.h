/*
 * Defines the body that creates a note as one list of kind, C++ type, member name and JSON key,
 * which the record macro turns into the struct. The two flags must be given even when false; only
 * the tag may be left out.
 */
#pragma once

#include "library/wire/WireCodec.h"

// Body of POST "notes".
#define CORVANE_CREATE_NOTE_REQUEST_FIELDS(F)                                                                \
    F(Required, QString, title, "title")                                                                     \
    F(Required, QString, text, "text")                                                                       \
    F(Optional, qint64, tagId, "tag_id")                                                                     \
    F(Required, bool, isPinned, "is_pinned")                                                                 \
    F(Required, bool, isLocked, "is_locked")

// The keys are snake case where they have two words, so `tagId` travels as "tag_id" here but as
// "tagId" in NoteDTO; the two lists can't share their keys.
struct CreateNoteRequest {
    CORVANE_WIRE_RECORD(CreateNoteRequest, CORVANE_CREATE_NOTE_REQUEST_FIELDS)
};
