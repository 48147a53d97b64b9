#pragma once

#include "home/AttachmentUploadServing.h"

#include <QByteArray>
#include <QMimeType>
#include <QString>
#include <optional>

class APIService;
class Clock;

// Attachments: images, PDF, text (plain, rich and other text), ZIP archives,
// spreadsheets and presentations. Images are brought down to at most 1600
// pixels on their longer side and sent as JPEG; anything else must be at most
// 10 MiB. Keeps no state and writes nothing locally.
class AttachmentUploadService : public AttachmentUploadServing {
public:
    static constexpr qint64 maxBytes = 10 * 1024 * 1024;
    static constexpr int maxImageSide = 1600;
    static constexpr int jpegQuality = 70;
    static inline const QString uploadPath = QStringLiteral("media/upload");
    static inline const QString fallbackMimeType = QStringLiteral("application/octet-stream");

    enum class Kind { image, pdf, plainText, rtf, text, zip, spreadsheet, presentation };

    struct Prepared {
        QByteArray data;
        QString fileName;
        QString mimeType;
    };

    AttachmentUploadService(APIService &api, Clock &clock);

    QCoro::Task<NoteAttachment *> upload(QString filePath, UploadProgress onProgress) override;

    // Throws AttachmentUploadError when the file may not be attached.
    static void validate(const QString &filePath);
    // Re-encodes images as JPEG; everything else goes as it is with its type's MIME type.
    static Prepared prepare(const QByteArray &data, const std::optional<QMimeType> &type,
                            const QString &fileName);

    // The type named by the file name's extension; nullopt when it names none.
    static std::optional<QMimeType> typeFromExtension(const QString &fileName);
    // The first allowed kind the type belongs to, in the order of Kind.
    static std::optional<Kind> allowedKind(const QMimeType &type);
    static bool isImage(const QMimeType &type);

private:
    APIService &m_api;
    Clock &m_clock;
};
