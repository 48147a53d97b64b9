#pragma once

#include "library/wire/FetchNotesDataDTO.h"
#include "library/wire/WireCodec.h"

// The whole answer to one page of the notes listing. Unlike the usual
// envelope its data is required and its errors may be missing; one bad note
// fails the whole page.
#define CORVANE_FETCH_NOTES_RESPONSE_FIELDS(F)                                                               \
    F(Required, qint64, statusCode, "status_code")                                                           \
    F(Required, bool, success, "success")                                                                    \
    F(Required, QString, message, "message")                                                                 \
    F(Required, FetchNotesDataDTO, data, "data")                                                             \
    F(Optional, QList<QString>, errors, "errors")

struct FetchNotesResponse {
    CORVANE_WIRE_RECORD(FetchNotesResponse, CORVANE_FETCH_NOTES_RESPONSE_FIELDS)
};
