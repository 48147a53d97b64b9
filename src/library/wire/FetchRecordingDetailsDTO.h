/*
 * Describes the recording nested in a FetchNoteDTO under "recording_details". A note without a
 * recording leaves the whole record out; once it is there, all seven members are required, and a
 * missing one makes the note unreadable.
 */
#pragma once

#include "library/wire/WireCodec.h"

// The audio recording of a note of a library page.
#define CORVANE_FETCH_RECORDING_DETAILS_DTO_FIELDS(F)                                                        \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, mimeType, "mimeType")                                                               \
    F(Required, qint64, durationInSeconds, "durationInSeconds")                                              \
    F(Required, QString, type, "type")                                                                       \
    F(Required, QString, createdAt, "createdAt")                                                             \
    F(Required, QString, updatedAt, "updatedAt")                                                             \
    F(Required, QString, recordingUrl, "recordingUrl")

// RecordingDetailsDTO has the same members and keys but makes each of them optional. Keep the two
// apart, as merging them would loosen this one or make the note details fail.
struct FetchRecordingDetailsDTO {
    CORVANE_WIRE_RECORD(FetchRecordingDetailsDTO, CORVANE_FETCH_RECORDING_DETAILS_DTO_FIELDS)
};
