/*
 * Finds or downloads the local copy of an attachment. fetch() returns an existing copy or checks
 * the address and runs download(), which streams the reply into a temporary file and renames that
 * to its final name once every check has passed. The signal handlers and the cancel callback share
 * one Transfer with the coroutine: they record why the transfer must end and abort the reply, and
 * the coroutine, woken by the end of the reply, turns the record into an exception. Destroying the
 * downloader cancels the token that running downloads listen to.
 */
#include "note/AttachmentDownloader.h"

#include "backend/ReplyEnd.h"
#include "backend/ReplyOwner.h"
#include "library/NoteAttachment.h"
#include "note/AttachmentDownloadError.h"
#include "platform/core/AppError.h"
#include "platform/core/FileNames.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/WebAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryFile>
#include <memory>

namespace {

// What the reading side of one download saw.
struct Transfer {
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool cancelled = false;
    // Once true, later chunks are read but neither counted nor written.
    bool stopped() const { return tooLarge || writeFailed || cancelled; }
};

} // namespace

AttachmentDownloader::AttachmentDownloader(QNetworkAccessManager &network, AttachmentDownloadOptions options,
                                           QObject *parent)
    : QObject(parent), m_network(network), m_options(std::move(options)) {
    m_folder = m_options.folder.isEmpty()
                   ? QDir(Paths::productCacheDir()).filePath(QStringLiteral("Attachments"))
                   : m_options.folder;
    // Made absolute and clean because download() compares this string with the cleaned folder of
    // the destination path.
    m_folder = QDir::cleanPath(QDir(m_folder).absolutePath());
}

AttachmentDownloader::~AttachmentDownloader() {
    m_lifetime.cancel();
}

std::optional<QString> AttachmentDownloader::localCopy(const NoteAttachment &attachment) const {
    const auto cached = m_cached.constFind(attachment.id());
    // A remembered copy that has been deleted or replaced by something else fails this check, and
    // the attachment's own local file is tried next.
    if (cached != m_cached.constEnd() && PrivateFiles::isOwnFile(*cached)) {
        return *cached;
    }
    const QString local = attachment.localFilePath().value_or(QString());
    if (!local.isEmpty() && QFileInfo(local).isFile()) {
        return local;
    }
    return std::nullopt;
}

QCoro::Task<QString> AttachmentDownloader::fetch(const NoteAttachment &attachment) {
    if (const auto local = localCopy(attachment)) {
        co_return *local;
    }
    // Everything needed is copied before the first suspension.
    const QUuid id = attachment.id();
    const QString fileName = attachment.fileName();
    const QString address = attachment.fileUrl().value_or(QString());
    // Strict parsing makes a malformed address invalid instead of repairing it, so it ends as
    // invalidUrl below.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !isAllowedUrl(url, m_options.allowLoopbackHttp)) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::invalidUrl);
    }
    auto downloading = download(id, fileName, url);
    QString path = co_await std::move(downloading);
    co_return path;
}

QString AttachmentDownloader::prepareFolder() const {
    if (!PrivateFiles::ensureFolder(m_folder)) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::saveFailed);
    }
    return m_folder;
}

QCoro::Task<QString> AttachmentDownloader::download(QUuid id, QString fileName, QUrl url) {
    // The folder, the limit and the token are copied into the coroutine because the downloader may
    // be destroyed while it is suspended; after the wait, members may be used only once self has
    // been checked.
    const QString folder = prepareFolder();
    const qint64 maxBytes = m_options.maxBytes;
    const CancelToken lifetime = m_lifetime;
    QPointer<AttachmentDownloader> self(this);

    // The partial file lies in the destination folder, so the final rename stays on one file
    // system. It removes itself when any exception below unwinds the coroutine.
    auto part = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
    if (!part->open()) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::saveFailed);
    }
    QNetworkRequest request(url);
    // Redirects are followed, but not from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *raw = m_network.get(request);
    ReplyOwner owner{raw};
    auto transfer = std::make_shared<Transfer>();
    QTemporaryFile *file = part.get();

    const auto stop = [raw, transfer] {
        if (raw->isRunning()) {
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, transfer, maxBytes, stop] {
        // Ends an oversized download before its body arrives when the server declares a length. A
        // missing or understated length is caught by the count in the readyRead handler.
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes && !transfer->stopped()) {
            // Recorded before the abort, since abort() emits finished and the coroutine must find
            // the reason when it resumes.
            transfer->tooLarge = true;
            stop();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, transfer, maxBytes, stop] {
        const QByteArray chunk = raw->readAll();
        if (transfer->stopped()) {
            return;
        }
        transfer->received += chunk.size();
        // Reaching the limit exactly is fine: with the default of 104857600 bytes, the transfer
        // stops at 104857601 or more.
        if (transfer->received > maxBytes) {
            transfer->tooLarge = true;
            stop();
        } else if (file->write(chunk) != chunk.size()) {
            transfer->writeFailed = true;
            stop();
        }
    });
    QPointer<QNetworkReply> target(raw);
    const int callback = lifetime.onCancel([target, transfer] {
        // Queued on the application object, so the abort runs from the event loop and not inside
        // cancel(). The reply may be gone by then, hence the weak pointer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, transfer] {
                if (target && target->isRunning()) {
                    transfer->cancelled = true;
                    target->abort();
                }
            },
            Qt::QueuedConnection);
    });
    ReplyEnd end{raw};
    co_await end;
    lifetime.removeCallback(callback);
    if (!owner.reply) {
        // The network manager went away and took the reply with it.
        if (transfer->cancelled || lifetime.isCancelled() || !self) {
            throw CancelledError();
        }
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::transferFailed,
                                      QStringLiteral("The download was dropped before it ended."));
    }
    // From here the coroutine alone reads the reply. The handlers hold a bare pointer to the
    // temporary file, which goes away with this coroutine.
    raw->disconnect();
    // Whatever arrived with the end of the transfer.
    if (!transfer->stopped() && raw->bytesAvailable() > 0) {
        const QByteArray rest = raw->readAll();
        transfer->received += rest.size();
        if (transfer->received > maxBytes) {
            transfer->tooLarge = true;
        } else if (file->write(rest) != rest.size()) {
            transfer->writeFailed = true;
        }
    }

    if (transfer->cancelled || !self) {
        throw CancelledError();
    }
    // These two come before the network error because their own abort leaves an error on the
    // reply, which would otherwise be reported as a failed transfer.
    if (transfer->tooLarge) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::tooLarge);
    }
    if (transfer->writeFailed || !file->flush()) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::saveFailed);
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::transferFailed, raw->errorString());
    }
    // Tested before the reply's error, since Qt reports answers such as 404 as errors too. An
    // error alongside a 2xx status, such as a connection lost midway, is caught next.
    if (status.toInt() < 200 || status.toInt() > 299) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::badServerResponse);
    }
    if (raw->error() != QNetworkReply::NoError) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::transferFailed, raw->errorString());
    }

    const QString destination = QDir(folder).filePath(copyName(id, fileName));
    // A name that led out of the folder ends here, before anything at the destination is removed
    // or replaced.
    if (QDir::cleanPath(QFileInfo(destination).absolutePath()) != folder) {
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::saveFailed);
    }
    // Qt's rename does not overwrite, so a copy that could not be removed makes the rename fail
    // and ends as saveFailed.
    QFile::remove(destination); // an older copy; the rename decides
    file->close();
    // The file no longer removes itself, so the failure branch has to delete it.
    part->setAutoRemove(false);
    if (!QFile::rename(file->fileName(), destination)) {
        QFile::remove(file->fileName());
        throw AttachmentDownloadError(AttachmentDownloadError::Kind::saveFailed);
    }
    // self was checked after the wait and nothing has suspended since, so it is still valid.
    self->m_cached.insert(id, destination);
    co_return destination;
}

QString AttachmentDownloader::safeFileName(const QString &fileName) {
    // The last path part, whichever separator the sender used.
    QString name = fileName;
    // lastIndexOf gives -1 for a missing separator, so the larger value is the last one of either
    // kind: "a/b\c.pdf" has them at 1 and 3 and leaves "c.pdf".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) {
        name = name.mid(cut + 1);
    }
    QString clean;
    for (const QChar c : std::as_const(name)) {
        if (!FileNames::isUnsafe(c)) {
            clean += c;
        }
    }
    clean = clean.trimmed();
    if (clean.toUtf8().size() > maxNameBytes) {
        // Keep a short extension so the file still opens with the right application.
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        // The extension counts its dot and may have 16 characters; a leading dot alone starts
        // none. For 250 ASCII characters ending in ".pdf", the stem is cut from 246 to 196 bytes,
        // and the 4 of the extension make 200.
        const QString extension = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        const QString stem = extension.isEmpty() ? clean : clean.left(dot);
        clean = FileNames::cutToUtf8Bytes(stem, maxNameBytes - int(extension.toUtf8().size())) + extension;
    }
    // Tested last, because cutting and trimming can themselves leave nothing or a bare "..", as
    // "a/.." does.
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..")) {
        return QStringLiteral("attachment");
    }
    return clean;
}

QString AttachmentDownloader::copyName(const QUuid &id, const QString &fileName) {
    // The ID keeps attachments with equal names apart, while the same attachment under the same
    // name maps to the same path and so replaces its older copy.
    return id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + safeFileName(fileName);
}

bool AttachmentDownloader::isAllowedUrl(const QUrl &url, bool allowLoopbackHttp) {
    return WebAddress::isHttps(url) || (allowLoopbackHttp && WebAddress::isLoopbackHttp(url));
}
