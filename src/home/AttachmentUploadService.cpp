/*
 * Checks a file, shrinks it if it is an image, sends it as a multipart form and turns the answer
 * into a new note attachment. upload runs validate before it reads the file, so a refused type or
 * an oversized document costs no full read. prepare then works on the bytes in memory, and its
 * result is measured again before sending. validate may judge the type by content, while prepare
 * is given only the type named by the extension.
 */
#include "home/AttachmentUploadService.h"

#include "backend/APIError.h"
#include "backend/APIService.h"
#include "backend/RecordingRepository.h"
#include "home/AttachmentUploadError.h"
#include "library/NoteAttachment.h"
#include "library/wire/MediaDataDTO.h"
#include "platform/async/Clock.h"
#include "platform/json/Rfc3339.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QUuid>

namespace {

bool belongsTo(const QMimeType &type, const QStringList &names) {
    for (const QString &name : names) {
        if (type.inherits(name)) {
            return true;
        }
    }
    return false;
}

// A family is a name prefix such as "image/", which inherits cannot test, so the type's own name
// and then its ancestors' names are compared.
bool inFamily(const QMimeType &type, const QString &prefix) {
    if (type.name().startsWith(prefix)) {
        return true;
    }
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [&](const QString &name) { return name.startsWith(prefix); });
}

// QMimeDatabase answers with the default type, application/octet-stream, when it recognises
// nothing. Treating that as no type lets validate go on to the extension.
std::optional<QMimeType> known(const QMimeType &type) {
    if (!type.isValid() || type.isDefault()) {
        return std::nullopt;
    }
    return type;
}

} // namespace

AttachmentUploadService::AttachmentUploadService(APIService &api, Clock &clock)
    : m_api(api), m_clock(clock) {}

bool AttachmentUploadService::isImage(const QMimeType &type) {
    return inFamily(type, QStringLiteral("image/"));
}

// The first match wins, so the order decides for a type with several parents. For example,
// image/svg+xml is settled as an image by its name, even where the MIME database also derives it
// from a text type.
std::optional<AttachmentUploadService::Kind> AttachmentUploadService::allowedKind(const QMimeType &type) {
    if (isImage(type)) {
        return Kind::image;
    }
    if (type.inherits(QStringLiteral("application/pdf"))) {
        return Kind::pdf;
    }
    if (type.inherits(QStringLiteral("text/plain"))) {
        return Kind::plainText;
    }
    if (belongsTo(type, {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")})) {
        return Kind::rtf;
    }
    if (inFamily(type, QStringLiteral("text/"))) {
        return Kind::text;
    }
    if (type.inherits(QStringLiteral("application/zip"))) {
        return Kind::zip;
    }
    if (belongsTo(type, {QStringLiteral("application/vnd.ms-excel"),
                         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
                         QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
                         QStringLiteral("application/vnd.apple.numbers"),
                         QStringLiteral("application/x-iwork-numbers-sffnumbers")})) {
        return Kind::spreadsheet;
    }
    if (belongsTo(type, {QStringLiteral("application/vnd.ms-powerpoint"),
                         QStringLiteral(
                             "application/vnd.openxmlformats-officedocument.presentationml.presentation"),
                         QStringLiteral("application/vnd.oasis.opendocument.presentation"),
                         QStringLiteral("application/vnd.apple.keynote"),
                         QStringLiteral("application/x-iwork-keynote-sffkey")})) {
        return Kind::presentation;
    }
    return std::nullopt;
}

std::optional<QMimeType> AttachmentUploadService::typeFromExtension(const QString &fileName) {
    return known(QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension));
}

void AttachmentUploadService::validate(const QString &filePath) {
    const QFileInfo info(filePath);
    if (info.isDir()) {
        throw AttachmentUploadError(AttachmentUploadError::Kind::unsupportedType);
    }
    std::optional<QMimeType> type;
    if (info.exists()) {
        type = known(QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchDefault));
    }
    // Also reached by a path that does not exist, which is then judged by its name alone.
    if (!type) {
        type = typeFromExtension(info.fileName());
    }
    const auto kind = type ? allowedKind(*type) : std::nullopt;
    if (!kind) {
        throw AttachmentUploadError(AttachmentUploadError::Kind::unsupportedType);
    }
    // Images are shrunk before sending, so only their result is measured.
    if (*kind != Kind::image && info.exists() && info.size() > maxBytes) {
        throw AttachmentUploadError(AttachmentUploadError::Kind::tooLarge);
    }
}

AttachmentUploadService::Prepared AttachmentUploadService::prepare(const QByteArray &data,
                                                                   const std::optional<QMimeType> &type,
                                                                   const QString &fileName) {
    if (type && isImage(*type)) {
        const QImage image = QImage::fromData(data);
        if (!image.isNull() && image.width() > 0 && image.height() > 0) {
            // The factor is capped at 1.0 so that small images are never enlarged: 4000 x 3000
            // gives 1600 / 4000 = 0.4 and a target of 1600 x 1200, while 800 x 600 keeps its size.
            const double scale =
                std::min(double(maxImageSide) / std::max(image.width(), image.height()), 1.0);
            // Each side keeps at least one pixel, as a very narrow image would otherwise round to
            // nothing: 8000 x 2 has the factor 0.2, and 0.4 rounds to 0.
            const QSize target(std::max(1, qRound(image.width() * scale)),
                               std::max(1, qRound(image.height() * scale)));
            const QImage scaled = target == image.size()
                                      ? image
                                      : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(jpegQuality);
            if (writer.write(scaled) && !jpeg.isEmpty()) {
                const QFileInfo name(fileName);
                // Only the last suffix and its dot are cut, so "scan.v2.png" becomes
                // "scan.v2.jpg".
                const QString base = name.suffix().isEmpty()
                                         ? fileName
                                         : fileName.left(fileName.size() - name.suffix().size() - 1);
                return {jpeg, base + QStringLiteral(".jpg"), QStringLiteral("image/jpeg")};
            }
        }
    }
    // An image that could not be decoded or written as JPEG also ends here and keeps its own bytes
    // and name.
    return {data, fileName, type ? type->name() : fallbackMimeType};
}

QCoro::Task<NoteAttachment *> AttachmentUploadService::upload(QString filePath, UploadProgress onProgress) {
    // The references are copied into locals before the first suspension, so the code after it
    // reads no member through this. The client and the clock themselves must still outlive the
    // upload.
    APIService &api = m_api;
    Clock &clock = m_clock;
    validate(filePath);

    auto reading = RecordingRepository::readFile(filePath);
    const QByteArray contents = co_await std::move(reading);

    const QString fileName = QFileInfo(filePath).fileName();
    const Prepared prepared = prepare(contents, typeFromExtension(fileName), fileName);
    // Catches what validate let through: images are not measured there, and one that was not
    // re-encoded still has its original size. Exactly 10485760 bytes pass; one more is refused.
    if (prepared.data.size() > maxBytes) {
        throw AttachmentUploadError(AttachmentUploadError::Kind::tooLarge);
    }

    MultipartFormDataBuilder builder;
    builder.addFile(QStringLiteral("file"), prepared.fileName, prepared.mimeType, prepared.data);
    auto uploading = api.uploadMultipart<MediaDataDTO>(uploadPath, std::move(builder),
                                                       &MediaDataDTO::fromJson, std::move(onProgress));
    const APIResponse<MediaDataDTO> envelope = co_await std::move(uploading);
    if (!envelope.success || !envelope.data) {
        throw APIError(APIError::Kind::serverError);
    }
    const MediaDataDTO &media = *envelope.data;
    auto *attachment = new NoteAttachment;
    attachment->setId(QUuid::createUuid());
    attachment->setServerMediaId(media.id);
    attachment->setFileName(media.fileName);
    attachment->setFileUrl(media.fileUrl);
    attachment->setMimeType(media.mimeType);
    attachment->setFileSize(media.fileSize);
    // A creation time that does not parse is replaced by the current time, so it does not fail an
    // upload the backend has already accepted.
    attachment->setCreatedAt(Rfc3339::parse(media.createdAt).value_or(clock.now()));
    co_return attachment;
}
