/*
 * Turns a local file URL into a path for the upload service; any other URL throws, which the
 * caller meets on awaiting.
 */
#include "note/PickedFileUploader.h"

#include "home/AttachmentUploadError.h"
#include "home/AttachmentUploadServing.h"

QCoro::Task<NoteAttachment *> PickedFileUploader::upload(QUrl fileUrl, Progress onProgress) {
    if (!fileUrl.isLocalFile()) {
        throw AttachmentUploadError(AttachmentUploadError::Kind::unsupportedType);
    }
    auto uploading = m_service.upload(fileUrl.toLocalFile(), std::move(onProgress));
    co_return co_await std::move(uploading);
}
