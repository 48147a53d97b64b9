/*
 * Declares what the store keeps about an attached file: its name, type, size and whereabouts, but
 * not its contents.
 */
#pragma once

#include "platform/store/StoreEntity.h"

class Note;

// A file attached to a note. Creators tie it to its note by appending it to
// the note's `attachments`, which sets `note`.
#define CORVANE_NOTE_ATTACHMENT_FIELDS(F)                                                                    \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Optional, Int64, serverMediaId, setServerMediaId, "serverMediaId", Store::NoFlags)                     \
    F(Optional, Text, serverNoteId, setServerNoteId, "serverNoteId", Store::NoFlags)                         \
    F(Required, Text, fileName, setFileName, "fileName", Store::NoFlags)                                     \
    F(Optional, Text, fileUrl, setFileUrl, "fileUrl", Store::NoFlags)                                        \
    F(Required, Text, mimeType, setMimeType, "mimeType", Store::NoFlags)                                     \
    F(Required, Int64, fileSize, setFileSize, "fileSize", Store::NoFlags)                                    \
    F(Required, Date, createdAt, setCreatedAt, "createdAt", Store::NoFlags)                                  \
    F(Optional, Text, localFilePath, setLocalFilePath, "localFilePath", Store::NoFlags)

// `fileUrl` and `localFilePath` are both optional, so a record may have either, both or neither.
// `serverNoteId` is plain text beside the `note` link. Unlike Note's field of the same name it is
// not unique, since several attachments can belong to one note.
class NoteAttachment : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(NoteAttachment, CORVANE_NOTE_ATTACHMENT_FIELDS)
    CORVANE_STORE_TO_ONE(Note, note, setNote)
};
