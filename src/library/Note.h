#pragma once

#include "platform/store/StoreEntity.h"

class Craft;
class NoteAttachment;
class NoteTask;

// One recording or text note of an account's library. `isTrashed` is kept in
// the column "isDeleted"; `richTextData` lives outside the main row so list
// fetches never load it. `localAudioLength` is the playing time read from the
// recording on this computer, absent when it was not read. Deleting a note deletes its tasks, crafts and
// attachments. `serverNoteId` is unique among stored notes (absent ones
// aside): a save that would store a second note for one server id fails.
#define CORVANE_NOTE_FIELDS(F)                                                                               \
    F(Required, Uuid, id, setId, "id", Store::Unique)                                                        \
    F(Required, Text, title, setTitle, "title", Store::Folded)                                               \
    F(Required, Date, timestamp, setTimestamp, "timestamp", Store::NoFlags)                                  \
    F(Optional, Date, lastEdited, setLastEdited, "lastEdited", Store::NoFlags)                               \
    F(Optional, Text, localAudioPath, setLocalAudioPath, "localAudioPath", Store::NoFlags)                   \
    F(Optional, Text, serverAudioUrl, setServerAudioUrl, "serverAudioUrl", Store::NoFlags)                   \
    F(Optional, Text, serverNoteId, setServerNoteId, "serverNoteId", Store::Unique)                          \
    F(Required, Text, summary, setSummary, "summary", Store::NoFlags)                                        \
    F(Required, Text, text, setText, "text", Store::NoFlags)                                                 \
    F(Optional, Text, transcriptionJson, setTranscriptionJson, "transcriptionJson", Store::NoFlags)          \
    F(Required, Double, audioLength, setAudioLength, "audioLength", Store::NoFlags)                          \
    F(Required, Bool, isPinned, setIsPinned, "isPinned", Store::NoFlags)                                     \
    F(Optional, Bool, isLocked, setIsLocked, "isLocked", Store::NoFlags)                                     \
    F(Optional, Bool, isTrashed, setIsTrashed, "isDeleted", Store::NoFlags)                                  \
    F(Optional, Bool, isUploading, setIsUploading, "isUploading", Store::NoFlags)                            \
    F(Optional, Bool, isUploadFailed, setIsUploadFailed, "isUploadFailed", Store::NoFlags)                   \
    F(Optional, Date, deletedAt, setDeletedAt, "deletedAt", Store::NoFlags)                                  \
    F(Optional, Text, processingStatus, setProcessingStatus, "processingStatus", Store::NoFlags)             \
    F(Optional, Text, tagName, setTagName, "tagName", Store::NoFlags)                                        \
    F(Optional, Int64, tagId, setTagId, "tagId", Store::NoFlags)                                             \
    F(Optional, Bytes, richTextData, setRichTextData, "richTextData", Store::External)                       \
    F(Optional, Bool, isPublished, setIsPublished, "isPublished", Store::NoFlags)                            \
    F(Optional, Text, publishedExpiresAt, setPublishedExpiresAt, "publishedExpiresAt", Store::NoFlags)       \
    F(Optional, Bool, viewOnce, setViewOnce, "viewOnce", Store::NoFlags)                                     \
    F(Optional, Text, publishedUrl, setPublishedUrl, "publishedUrl", Store::NoFlags)                         \
    F(Optional, Bool, isPasswordProtected, setIsPasswordProtected, "isPasswordProtected", Store::NoFlags)    \
    F(Optional, Double, localAudioLength, setLocalAudioLength, "localAudioLength", Store::NoFlags)

class Note : public StoreObject {
    Q_OBJECT
    CORVANE_STORE_ENTITY(Note, CORVANE_NOTE_FIELDS)
    CORVANE_STORE_TO_MANY(NoteTask, tasks, setTasks, appendTask)
    CORVANE_STORE_TO_MANY(Craft, crafts, setCrafts, appendCraft)
    CORVANE_STORE_TO_MANY(NoteAttachment, attachments, setAttachments, appendAttachment)

    Q_PROPERTY(QString formattedDuration READ formattedDuration NOTIFY audioLengthChanged)

public:
    // The audio length as "minutes:seconds" ("2:05", "60:00"); a length that
    // is not a number or does not fit 64-bit whole seconds reads "0:00".
    QString formattedDuration() const;
    static QString formatDuration(double seconds);

    // The audio still has to be uploaded: the last upload failed, or there is
    // a local file the backend does not know yet and no upload is running.
    Q_INVOKABLE bool needsAudioUpload() const;

    // The playing time the backend reports. A note whose length was read from
    // its recording on this computer keeps that length: the backend's figure
    // may be an estimate.
    void setReportedAudioLength(double seconds);
};
