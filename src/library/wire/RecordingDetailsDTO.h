/*
 * Describes the recording nested in NoteDetailsData under "recording_details". Every member is
 * optional, so the record being present doesn't mean there is something to play.
 */
#pragma once

#include "library/wire/WireCodec.h"

// A note's audio recording on the backend, as the note details carry it.
#define CORVANE_RECORDING_DETAILS_DTO_FIELDS(F)                                                              \
    F(Optional, qint64, id, "id")                                                                            \
    F(Optional, QString, mimeType, "mimeType")                                                               \
    F(Optional, qint64, durationInSeconds, "durationInSeconds")                                              \
    F(Optional, QString, type, "type")                                                                       \
    F(Optional, QString, createdAt, "createdAt")                                                             \
    F(Optional, QString, updatedAt, "updatedAt")                                                             \
    F(Optional, QString, recordingUrl, "recordingUrl")

// Test `recordingUrl` before fetching the audio, and `durationInSeconds` before showing a length:
// a missing duration is unknown, not zero. FetchRecordingDetailsDTO has the same members, all
// required.
struct RecordingDetailsDTO {
    CORVANE_WIRE_RECORD(RecordingDetailsDTO, CORVANE_RECORDING_DETAILS_DTO_FIELDS)
};
