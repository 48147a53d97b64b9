#pragma once

#include "backend/HttpTransport.h"

#include <QCoroTask>
#include <QString>

class NoteAttachment;

// Sends a picked file to the backend as a note attachment.
class AttachmentUploadServing {
public:
    virtual ~AttachmentUploadServing() = default;

    // Validates, prepares and uploads the file; answers a new attachment
    // record that belongs to no context and no note (the caller's to own).
    // `onProgress` gets the sent fraction, on the transfer's thread.
    virtual QCoro::Task<NoteAttachment *> upload(QString filePath, UploadProgress onProgress) = 0;
};
