#pragma once

#include "platform/core/AppError.h"

// Why an attachment could not be opened from its server copy.
class AttachmentDownloadError : public AppError {
public:
    enum class Kind {
        invalidUrl,        // no server address, or not an https one
        badServerResponse, // an answer other than HTTP 2xx
        tooLarge,          // larger than the download limit
        transferFailed,    // the network failed; the description says how
        saveFailed,        // the copy could not be written
    };

    explicit AttachmentDownloadError(Kind kind, QString detail = {});
    Kind kind() const { return m_kind; }
    QString localizedDescription() const override;

private:
    Kind m_kind;
    QString m_detail;
};
