/*
 * Defines the body that publishes a note. Password and expiry may each be left out, but
 * `burnAfterRead` has to be given, even when false.
 */
#pragma once

#include "library/wire/WireCodec.h"

// Body of POST "notes/publish". `expiresAt` is an ISO 8601 date-time text.
#define CORVANE_PUBLISH_REQUEST_FIELDS(F)                                                                    \
    F(Required, qint64, id, "id")                                                                            \
    F(Optional, QString, password, "password")                                                               \
    F(Optional, QString, expiresAt, "expiresAt")                                                             \
    F(Required, bool, burnAfterRead, "burnAfterRead")

// The note goes under "id" here, while NoteDetailsRequest and RegenerateNoteRequest send it as
// "note_id".
struct PublishRequest {
    CORVANE_WIRE_RECORD(PublishRequest, CORVANE_PUBLISH_REQUEST_FIELDS)
};
