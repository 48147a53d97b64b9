/*
 * Turns the reason an attachment could not be opened into a sentence for the user. The kind given
 * at construction picks the text.
 */
#include "note/AttachmentDownloadError.h"

#include "services/L10n.h"

AttachmentDownloadError::AttachmentDownloadError(Kind kind, QString detail)
    : m_kind(kind), m_detail(std::move(detail)) {}

QString AttachmentDownloadError::localizedDescription() const {
    switch (m_kind) {
    case Kind::invalidUrl:
        return L10n::text(QStringLiteral("attachments.error.invalidUrl"));
    case Kind::badServerResponse:
        return L10n::text(QStringLiteral("mac.attachments.error.badServerResponse"),
                          QStringLiteral("The server couldn’t provide the file."));
    case Kind::tooLarge:
        return L10n::text(QStringLiteral("mac.attachments.error.tooLarge"),
                          QStringLiteral("The file is too large to open."));
    case Kind::transferFailed:
        // The detail counts for this kind alone: when given, such as a network error string, it is
        // shown as it stands in place of the general sentence.
        return m_detail.isEmpty() ? L10n::text(QStringLiteral("mac.attachments.error.transferFailed"),
                                               QStringLiteral("The file couldn’t be downloaded."))
                                  : m_detail;
    case Kind::saveFailed:
        return L10n::text(QStringLiteral("mac.attachments.error.saveFailed"),
                          QStringLiteral("The file couldn’t be saved on this computer."));
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about an unhandled Kind.
    return {};
}
