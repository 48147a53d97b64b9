/*
 * Reads an audio file on a worker thread, posts it as a multipart form and records when the upload
 * succeeded. uploadRecording drives the steps in order: the bytes must be complete before the form
 * is built, and the envelope's success flag decides whether the date is written. The worker shares
 * no state with the coroutine, since it gets its own copy of the path and hands back bytes or an
 * error text by value.
 */
#include "RecordingRepository.h"

#include "backend/APIService.h"
#include "backend/FileReadError.h"
#include "platform/async/Clock.h"
#include "platform/defaults/Defaults.h"
#include "platform/json/Rfc3339.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

struct FileContents {
    // Null means the read failed and `error` says why; an empty file gives an empty array, which
    // counts as read.
    std::optional<QByteArray> bytes;
    QString error;
};

FileContents readWhole(const QString &filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, file.errorString()};
    }
    QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself: after a read error it returns partial or empty data,
    // so only error() tells that from a complete file.
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt, file.errorString()};
    }
    return {std::move(bytes), QString()};
}

} // namespace

RecordingRepository::RecordingRepository(APIService &api, Defaults &defaults, Clock &clock)
    : m_api(api), m_defaults(defaults), m_clock(clock) {}

QCoro::Task<QByteArray> RecordingRepository::readFile(QString filePath) {
    QFuture<FileContents> reading = QtConcurrent::run(readWhole, filePath);
    auto finishing = qCoro(reading).waitForFinished();
    FileContents contents = co_await std::move(finishing);
    // The worker reports failure as a value, and the exception is thrown only here, in the
    // awaiting coroutine.
    if (!contents.bytes) {
        throw FileReadError(filePath, contents.error);
    }
    QByteArray bytes = std::move(*contents.bytes);
    co_return bytes;
}

QCoro::Task<UploadRecordingDTO> RecordingRepository::uploadRecording(QString filePath, QString type,
                                                                     UploadProgress onProgress,
                                                                     RequestContext context) {
    // The services outlive the repository's callers; the repository itself
    // may go away while the upload runs, so nothing of `this` is used after a wait.
    APIService &api = m_api;
    Defaults &defaults = m_defaults;
    Clock &clock = m_clock;

    auto reading = readFile(filePath);
    const QByteArray contents = co_await std::move(reading);

    MultipartFormDataBuilder builder;
    builder.addField(QStringLiteral("type"), type);
    // Only the last path component is sent as the name, so "/music/a/take.m4a" goes out as
    // "take.m4a".
    builder.addFile(QStringLiteral("file"), QFileInfo(filePath).fileName(),
                    QString::fromLatin1(recordingMimeType), contents);
    auto uploading =
        api.uploadMultipart<UploadRecordingDTO>(QString::fromLatin1(uploadPath), std::move(builder),
                                                &UploadRecordingDTO::fromJson, onProgress, context);
    const APIResponse<UploadRecordingDTO> envelope = co_await std::move(uploading);
    if (!envelope.success) {
        throw APIError(APIError::Kind::decodingError);
    }
    // The clock is read after the answer, so the date marks the end of the upload. It comes before
    // the check for a record because the backend has accepted the file either way.
    defaults.set(QString::fromLatin1(lastSyncDateKey), Rfc3339::formatWithMilliseconds(clock.now()));
    if (!envelope.data) {
        throw APIError(APIError::Kind::decodingError);
    }
    UploadRecordingDTO record = *envelope.data;
    co_return record;
}
