/*
 * Gives a refusal its two texts: a localized sentence for the user and a fixed identifier for
 * what().
 */
#include "home/AttachmentUploadError.h"

#include "services/L10n.h"

AttachmentUploadError::AttachmentUploadError(Kind kind) : m_kind(kind) {}

QString AttachmentUploadError::localizedDescription() const {
    switch (m_kind) {
    case Kind::tooLarge:
        return L10n::text(QStringLiteral("mac.home.error.attachmentTooLarge"),
                          QStringLiteral("Attachments must be 10 MB or smaller."));
    case Kind::unsupportedType:
        return L10n::text(QStringLiteral("mac.home.error.attachmentUnsupported"),
                          QStringLiteral("This file type can’t be attached. Use an image, PDF, text, "
                                         "spreadsheet, presentation or ZIP file."));
    }
    // Reached only when m_kind holds no listed value. A new kind needs its own case above and in
    // what(), which would otherwise report it as unsupportedType.
    return {};
}

const char *AttachmentUploadError::what() const noexcept {
    return m_kind == Kind::tooLarge ? "AttachmentUploadError.tooLarge"
                                    : "AttachmentUploadError.unsupportedType";
}
