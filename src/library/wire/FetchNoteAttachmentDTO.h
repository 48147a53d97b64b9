/*
 * Describes one element of a FetchNoteDTO's `attachments`. Its five members are all required, so
 * an attachment that lacks one can't be read and takes its note down with it.
 */
#pragma once

#include "library/wire/WireCodec.h"

// A file attached to a note of a library page.
#define CORVANE_FETCH_NOTE_ATTACHMENT_DTO_FIELDS(F)                                                          \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, fileUrl, "fileUrl")                                                                 \
    F(Required, QString, mimeType, "mimeType")                                                               \
    F(Required, qint64, fileSize, "fileSize")                                                                \
    F(Required, QString, fileName, "fileName")

// `fileUrl` says where the file is and nothing here holds its content. MediaDataDTO has the same
// five members plus a creation date.
struct FetchNoteAttachmentDTO {
    CORVANE_WIRE_RECORD(FetchNoteAttachmentDTO, CORVANE_FETCH_NOTE_ATTACHMENT_DTO_FIELDS)
};
