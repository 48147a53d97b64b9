#pragma once

#include "note/PickedFileUploading.h"

class AttachmentUploadServing;

// The note tools' uploader in the app: a picked or dropped file on this
// computer goes, by its path, to the backend's attachment upload service. A
// URL that names no file on this computer is refused as a file that cannot
// be attached.
class PickedFileUploader : public PickedFileUploading {
public:
    explicit PickedFileUploader(AttachmentUploadServing &service) : m_service(service) {}

    QCoro::Task<NoteAttachment *> upload(QUrl fileUrl, Progress onProgress) override;

private:
    AttachmentUploadServing &m_service;
};
