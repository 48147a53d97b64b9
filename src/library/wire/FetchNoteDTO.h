/*
 * Defines the record of a single note as the notes listing sends it, with its attachments, study
 * items, recording, tasks and tag nested inside. A page is read from FetchNotesResponse through
 * FetchNotesDataDTO down to a list of these notes and on into the nested records. Seven members
 * are required: the id, the status, the two dates, the two flags and the note type. The rest, down
 * to title and text, may be missing.
 */
#pragma once

#include "library/wire/FetchNoteAttachmentDTO.h"
#include "library/wire/FetchNoteTaskDTO.h"
#include "library/wire/FetchRecordingDetailsDTO.h"
#include "library/wire/FetchTagDTO.h"
#include "library/wire/FetchUserCraftDTO.h"
#include "library/wire/WireCodec.h"

// One note of a library page. `richText` is the rich-text document in
// base64; `sourceOfDelete` tells how a note was deleted (the library sync reads
// "TRASH" and "THRASH", any case, as trashed). Date texts are kept as sent.
#define CORVANE_FETCH_NOTE_DTO_FIELDS(F)                                                                     \
    F(Required, qint64, id, "id")                                                                            \
    F(Optional, QString, title, "title")                                                                     \
    F(Optional, QString, text, "text")                                                                       \
    F(Optional, QString, summary, "summary")                                                                 \
    F(Required, QString, status, "status")                                                                   \
    F(Required, QString, createdAt, "createdAt")                                                             \
    F(Required, QString, updatedAt, "updatedAt")                                                             \
    F(Required, bool, isPinned, "isPinned")                                                                  \
    F(Required, bool, isLocked, "isLocked")                                                                  \
    F(Optional, QString, lastEditedAt, "lastEditedAt")                                                       \
    F(Optional, qint64, totalWordsCount, "totalWordsCount")                                                  \
    F(Optional, QString, language, "language")                                                               \
    F(Required, QString, noteType, "noteType")                                                               \
    F(Optional, QString, transcriptionCost, "transcriptionCost")                                             \
    F(Optional, double, transcriptionMinutesUsed, "transcriptionMinutesUsed")                                \
    F(Optional, QString, richText, "richText")                                                               \
    F(Optional, QList<FetchNoteAttachmentDTO>, attachments, "attachments")                                   \
    F(Optional, QList<FetchUserCraftDTO>, userCrafts, "userCrafts")                                          \
    F(Optional, FetchRecordingDetailsDTO, recordingDetails, "recording_details")                             \
    F(Optional, QList<FetchNoteTaskDTO>, tasks, "tasks")                                                     \
    F(Optional, FetchTagDTO, tag, "tag")                                                                     \
    F(Optional, bool, isPublished, "isPublished")                                                            \
    F(Optional, QString, publishedUrl, "publishedUrl")                                                       \
    F(Optional, QString, publishedExpiresAt, "publishedExpiresAt")                                           \
    F(Optional, bool, burnAfterRead, "burnAfterRead")                                                        \
    F(Optional, bool, isPasswordProtected, "isPasswordProtected")                                            \
    F(Optional, QString, sourceOfDelete, "sourceOfDelete")                                                   \
    F(Optional, QString, trashDateTime, "trashDateTime")

// An optional nested record is still strict inside. A note without "attachments" is read, but one
// whose single attachment has no "fileUrl" is not, and with it the whole page fails. Weigh this
// before making any member required, here or in a nested record. A missing optional flag such as
// `isPublished` is a third state beside true and false, so the reader has to decide what it means.
// The key "recording_details" is snake case among camel-case ones, and a key spelled otherwise
// would leave `recordingDetails` empty without an error, since the member is optional.
struct FetchNoteDTO {
    CORVANE_WIRE_RECORD(FetchNoteDTO, CORVANE_FETCH_NOTE_DTO_FIELDS)
};
