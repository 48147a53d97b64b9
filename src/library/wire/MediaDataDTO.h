#pragma once

#include "library/wire/WireCodec.h"

// Payload of the answer to the attachment upload "media/upload": the stored
// file. `createdAt` is the backend's date text.
#define CORVANE_MEDIA_DATA_DTO_FIELDS(F)                                                                     \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, fileName, "fileName")                                                               \
    F(Required, QString, fileUrl, "fileUrl")                                                                 \
    F(Required, QString, mimeType, "mimeType")                                                               \
    F(Required, qint64, fileSize, "fileSize")                                                                \
    F(Required, QString, createdAt, "createdAt")

struct MediaDataDTO {
    CORVANE_WIRE_RECORD(MediaDataDTO, CORVANE_MEDIA_DATA_DTO_FIELDS)
};
