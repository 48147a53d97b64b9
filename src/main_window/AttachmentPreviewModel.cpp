/*
 * Decides once, in the constructor, how a file can be previewed and loads what that needs; the
 * getters then read fixed state. kindOf picks the kind, and the constructor lowers it to
 * Kind::other when the PDF or the text cannot be opened, so a kind of pdf or text means its data
 * was opened.
 */
#include "main_window/AttachmentPreviewModel.h"

#include "platform/core/AppError.h"
#include "platform/documents/DocumentModule.h"
#include "services/L10n.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

AttachmentPreviewModel::AttachmentPreviewModel(QString path, QString title,
                                               std::function<void(const QString &)> reveal, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_title(std::move(title)), m_reveal(std::move(reveal)) {
    m_kind = kindOf(m_path);
    if (m_kind == Kind::pdf) {
        try {
            m_pdf = DocumentModule::openPdf(m_path);
        } catch (const AppError &) {
            // Without the module (logged), the file is offered in its folder.
        }
        // A module that failed to open leaves m_pdf null, and a PDF without pages is treated
        // alike, so Kind::pdf implies at least one page.
        if (!m_pdf || m_pdf->pageCount() < 1) {
            m_pdf.reset();
            m_kind = Kind::other;
        }
    } else if (m_kind == Kind::text) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            // Reads at most 1 MiB: a file of exactly 1,048,576 bytes is at its end and not marked
            // as cut, one byte more is.
            const QByteArray bytes = file.read(maxTextBytes);
            m_textCut = !file.atEnd();
            // The decoder keeps an unfinished sequence to itself, so a character split by the cut
            // does not show up as a replacement character.
            QStringDecoder decode(QStringDecoder::Utf8);
            m_text = decode(bytes);
        } else {
            m_kind = Kind::other;
        }
    }
}

// Defined here because the header only declares PdfPages, and unique_ptr needs the full type to
// delete it.
AttachmentPreviewModel::~AttachmentPreviewModel() = default;

AttachmentPreviewModel::Kind AttachmentPreviewModel::kindOf(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return Kind::other;
    }
    // Matching by content means that a PDF named photo.png is still found to be a PDF.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    if (type.inherits(QStringLiteral("application/pdf"))) {
        return Kind::pdf;
    }
    // Vector images may refer to other files; they are offered in their folder.
    if (type.name().startsWith(QLatin1String("image/")) && !type.inherits(QStringLiteral("image/svg+xml"))) {
        QImageReader reader(path);
        const QSize size = reader.size();
        // The size comes from the image's header, and a format that cannot tell it is refused.
        // 8192 x 8192 is just within the limit. The cast comes before the product because 50,000 x
        // 50,000 would overflow an int.
        if (reader.canRead() && size.isValid() && qint64(size.width()) * size.height() <= maxImagePixels) {
            return Kind::image;
        }
        return Kind::other;
    }
    if (type.inherits(QStringLiteral("text/plain"))) {
        return Kind::text;
    }
    return Kind::other;
}

QString AttachmentPreviewModel::kindName(Kind kind) {
    switch (kind) {
    case Kind::image:
        return QStringLiteral("image");
    case Kind::pdf:
        return QStringLiteral("pdf");
    case Kind::text:
        return QStringLiteral("text");
    case Kind::other:
        break;
    }
    return QStringLiteral("other");
}

QUrl AttachmentPreviewModel::imageSource() const {
    return m_kind == Kind::image ? QUrl::fromLocalFile(m_path) : QUrl();
}

QString AttachmentPreviewModel::symbol() const {
    switch (m_kind) {
    case Kind::image:
        return QStringLiteral("photo");
    case Kind::pdf:
        return QStringLiteral("doc.richtext");
    default:
        return QStringLiteral("doc");
    }
}

int AttachmentPreviewModel::pageCount() const {
    return m_pdf ? m_pdf->pageCount() : 0;
}

QSizeF AttachmentPreviewModel::pageSize(int page) const {
    return m_pdf ? m_pdf->pageSize(page) : QSizeF();
}

QVariantMap AttachmentPreviewModel::texts() const {
    return {
        {QStringLiteral("showInFolder"), L10n::text("mac.home.attachment.showInFolder", "Show in Folder")},
        {QStringLiteral("noPreview"),
         L10n::text("mac.home.attachment.noPreview", "This file can’t be previewed here.")},
        {QStringLiteral("textCut"),
         L10n::text("mac.home.attachment.textCut", "Only the beginning of this file is shown.")},
        {QStringLiteral("close"), L10n::text("mac.common.close", "Close")},
    };
}

void AttachmentPreviewModel::showInFolder() {
    if (m_reveal) {
        m_reveal(m_path);
        return;
    }
    // Opens the containing folder and not the file, since openUrl on the file would start the
    // program registered for it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()));
}
