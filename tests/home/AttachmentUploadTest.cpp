/*
 * Checks how a file picked as an attachment is judged, converted and posted. The first tests call
 * validate on files on disk and prepare on bytes in memory, with no server involved. The
 * AttachmentUploadTest cases then run the whole upload against a scripted server and look at both
 * ends: the request the server recorded and the NoteAttachment built from its answer. A file that
 * validation refuses must leave the server's request log empty.
 */
#include "BackendFixture.h"

#include "home/AttachmentUploadError.h"
#include "home/AttachmentUploadService.h"
#include "library/NoteAttachment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {

// Returns the full path so that calls can be nested. The QFile closes on return, so the bytes are
// on disk before the caller uses the path. An existing file of that name is replaced.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The top left quarter is red, so even the transparent variant has something opaque to encode. The
// painter is a temporary that ends with its statement; the image is therefore no longer being
// painted on when it is saved.
QByteArray png(QSize size, bool transparent = false) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(transparent ? Qt::transparent : QColor(30, 120, 200));
    QPainter(&image).fillRect(QRect(QPoint(0, 0), size / 2), Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A size of -2 matches neither setup branch, so nothing is created at the path. An empty `error`
// means that validate must return without throwing.
struct ValidateCase {
    const char *name;
    QString fileName;
    qint64 size; // bytes of filler; -1: a folder
    std::optional<AttachmentUploadError::Kind> error;
};

TEST(AttachmentValidateTest, AdmitsTheAllowedKindsWithinTheSizeLimit) {
    QTemporaryDir dir;
    // The limit itself is still allowed: a PDF of exactly maxBytes passes and one more byte is
    // tooLarge. The PNG of limit + 5 bytes passes because the limit is not applied to images at
    // this stage.
    const qint64 limit = AttachmentUploadService::maxBytes;
    using K = AttachmentUploadError::Kind;
    const QList<ValidateCase> cases = {
        {"pdfAtLimit", "a.pdf", limit, std::nullopt},
        {"pdfOverLimit", "b.pdf", limit + 1, K::tooLarge},
        {"text", "c.txt", 10, std::nullopt},
        {"markdownIsText", "d.md", 10, std::nullopt},
        {"rtf", "e.rtf", 10, std::nullopt},
        {"csv", "f.csv", 10, std::nullopt},
        {"zip", "g.zip", 10, std::nullopt},
        {"spreadsheet", "h.xlsx", 10, std::nullopt},
        {"openSpreadsheet", "i.ods", 10, std::nullopt},
        {"presentation", "j.pptx", 10, std::nullopt},
        {"oldPresentation", "k.ppt", 10, std::nullopt},
        {"largeImageIsShrunkLater", "l.png", limit + 5, std::nullopt},
        {"audio", "m.mp3", 10, K::unsupportedType},
        {"noExtensionBinary", "blob", 10, K::unsupportedType},
        {"folder", "folder.pdf", -1, K::unsupportedType},
        {"missingFileByExtension", "gone.pdf", -2, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString path = dir.filePath(c.fileName);
        // A folder whose name ends in .pdf must still be refused, so the extension alone does not
        // admit a path.
        if (c.size == -1) {
            QDir().mkpath(path);
        } else if (c.size >= 0) {
            // The signatures below overwrite as many bytes as they hold, 8 for PNG and 5 for PDF.
            // The file keeps exactly c.size bytes, which the cases around the limit depend on.
            QByteArray filler(c.size, '\x01');
            if (c.fileName.endsWith(QStringLiteral(".png"))) {
                filler.replace(0, 8, QByteArray::fromHex("89504e470d0a1a0a"));
            } else if (c.fileName.endsWith(QStringLiteral(".pdf"))) {
                filler.replace(0, 5, "%PDF-");
            } else if (!c.fileName.contains('.') || c.fileName.endsWith(QStringLiteral(".mp3"))) {
                // NUL bytes cannot pass for text, so "blob" offers neither an extension nor
                // readable content to be admitted by.
                filler.fill('\0');
            } else {
                // The zip, spreadsheet and presentation cases also hold just ten letters; they are
                // admitted without the real content of their format.
                filler.fill('a');
            }
            path = write(dir, c.fileName, filler);
        }
        // Both outcomes are checked against the table: a throw that fails to come trips
        // EXPECT_FALSE, and an unexpected one stops at ASSERT_TRUE before the empty optional is
        // read.
        try {
            AttachmentUploadService::validate(path);
            EXPECT_FALSE(c.error);
        } catch (const AttachmentUploadError &error) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.kind(), *c.error);
        }
    }
    EXPECT_EQ(AttachmentUploadError(AttachmentUploadError::Kind::tooLarge).localizedDescription(),
              QStringLiteral("Attachments must be 10 MB or smaller."));
}

TEST(AttachmentPrepareTest, ImagesBecomeJpegsNoLargerThan1600) {
    struct Case {
        const char *name;
        QByteArray data;
        QString fileName;
        QSize size; // of the JPEG; empty: sent unchanged
        QString sentName;
        QString mimeType;
    };
    // The longer side is brought down to 1600 with the proportions kept: 4000x3000 times 0.4 gives
    // 1600x1200, and 900x2400 times two thirds gives 600x1600. Bytes that do not decode go out
    // untouched, under their own name and the type of their extension.
    const QList<Case> cases = {
        {"largePhoto", png({4000, 3000}), "photo.PNG", {1600, 1200}, "photo.jpg", "image/jpeg"},
        {"tallImage", png({900, 2400}), "scan.png", {600, 1600}, "scan.jpg", "image/jpeg"},
        {"smallIsNotEnlarged", png({1000, 800}), "small.png", {1000, 800}, "small.jpg", "image/jpeg"},
        {"transparent", png({300, 200}, true), "clear.png", {300, 200}, "clear.jpg", "image/jpeg"},
        {"undecodableImage", "not an image", "broken.png", {}, "broken.png", "image/png"},
        {"pdfAsIs", "%PDF-1.4", "doc.pdf", {}, "doc.pdf", "application/pdf"},
        {"noType", "bytes", "blob", {}, "blob", "application/octet-stream"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto type = AttachmentUploadService::typeFromExtension(c.fileName);
        const auto prepared = AttachmentUploadService::prepare(c.data, type, c.fileName);
        EXPECT_EQ(prepared.fileName, c.sentName);
        EXPECT_EQ(prepared.mimeType, c.mimeType);
        // A default QSize is -1 by -1, which counts as empty, so the `{}` rows take this branch.
        if (c.size.isEmpty()) {
            EXPECT_EQ(prepared.data, c.data);
        } else {
            QImage decoded;
            ASSERT_TRUE(decoded.loadFromData(prepared.data, "JPEG"));
            EXPECT_EQ(decoded.size(), c.size);
        }
    }
}

class AttachmentUploadTest : public BackendFixture {
protected:
    // Builds the backend's answer envelope. The HTTP status stays 200 even when `success` is false
    // or `data` is null, so the service can notice those failures only in the body. `createdAt` is
    // pasted in as given, which lets a case send something that is not a date.
    static ScriptedResponse media(const QByteArray &createdAt, bool success = true, bool withData = true) {
        const QByteArray data =
            withData ? R"({"id":31,"fileName":"photo.jpg","fileUrl":"https://files.example/31",)"
                       R"("mimeType":"image/jpeg","fileSize":2048,"createdAt":")" +
                           createdAt + R"("})"
                     : QByteArray("null");
        return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                               QByteArray(success ? "true" : "false") +
                                               R"(,"message":"ok","errors":[],"data":)" + data + "}");
    }

    QTemporaryDir dir;
    AttachmentUploadService service{api, clock};
};

TEST_F(AttachmentUploadTest, SendsThePreparedFileAndAnswersAnUnattachedRecord) {
    const QString path = write(dir, QStringLiteral("photo.png"), png({4000, 3000}));
    server.route("POST", "/api/v1/media/upload", media("2026-03-04T05:06:07Z"));
    QList<double> fractions;
    std::unique_ptr<NoteAttachment> attachment(
        finish(service.upload(path, [&](double fraction) { fractions.append(fraction); })));

    const auto requests = server.requests("POST", "/api/v1/media/upload");
    ASSERT_EQ(requests.size(), 1);
    const QByteArray body = requests[0].body;
    EXPECT_TRUE(requests[0].header("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(body.contains(R"(Content-Disposition: form-data; name="file"; filename="photo.jpg")"));
    EXPECT_TRUE(body.contains("Content-Type: image/jpeg"));
    EXPECT_FALSE(fractions.isEmpty());

    // The figures come from the scripted answer, not from the file sent: 2048 is its fileSize. The
    // record has an id of its own but belongs to no note yet, locally or on the server.
    EXPECT_FALSE(attachment->id().isNull());
    EXPECT_EQ(attachment->serverMediaId(), 31);
    EXPECT_FALSE(attachment->serverNoteId());
    EXPECT_EQ(attachment->fileName(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(attachment->fileUrl(), QStringLiteral("https://files.example/31"));
    EXPECT_EQ(attachment->fileSize(), 2048);
    EXPECT_EQ(attachment->createdAt(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_FALSE(attachment->localFilePath());
    EXPECT_EQ(attachment->note(), nullptr);
}

TEST_F(AttachmentUploadTest, AnswersThatAreNotAStoredFile) {
    const QString path = write(dir, QStringLiteral("notes.txt"), "hello");
    struct Case {
        const char *name;
        ScriptedResponse response;
        bool serverError;
        std::optional<QDateTime> created; // none: dated now
    };
    // An unreadable date does not fail the upload; the record is dated by the clock instead. A
    // readable one keeps its fraction, here 250 ms.
    const QList<Case> cases = {
        {"fractionalDateReads", media("2026-03-04T05:06:07.250Z"), false,
         QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 250), Qt::UTC)},
        {"unreadableDateIsNow", media("yesterday"), false, std::nullopt},
        {"notSuccessful", media("2026-03-04T05:06:07Z", false), true, std::nullopt},
        {"noData", media("2026-03-04T05:06:07Z", true, false), true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Relies on a new route for the same path taking the place of the one from the previous
        // case.
        server.route("POST", "/api/v1/media/upload", c.response);
        try {
            // No progress callback is given here, so the upload has to work without one.
            std::unique_ptr<NoteAttachment> attachment(finish(service.upload(path, {})));
            EXPECT_FALSE(c.serverError);
            EXPECT_EQ(attachment->createdAt(), c.created.value_or(clock.now()));
        } catch (const APIError &error) {
            EXPECT_TRUE(c.serverError);
            EXPECT_EQ(error.kind(), APIError::Kind::serverError);
        }
    }
    // A refused file sends nothing.
    server.clearRequests();
    // The log was cleared just before, so the emptiness check below concerns this file alone. The
    // error is an AttachmentUploadError rather than an APIError because validation ends the upload
    // before a request is made.
    EXPECT_THROW(finish(service.upload(write(dir, QStringLiteral("song.mp3"), QByteArray(64, '\0')), {})),
                 AttachmentUploadError);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
