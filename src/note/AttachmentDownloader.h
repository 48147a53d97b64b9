#pragma once

#include "platform/async/CancelToken.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

class NoteAttachment;
class QNetworkAccessManager;

// Where a AttachmentDownloader keeps copies and what it may fetch.
struct AttachmentDownloadOptions {
    // Empty: "Attachments" in Paths::productCacheDir().
    QString folder;
    qint64 maxBytes = 100 * 1024 * 1024;
    // Lets plain http to 127.0.0.1 / localhost through (tests only).
    bool allowLoopbackHttp = false;
};

// Brings attachments of notes onto this computer for previewing: an existing
// copy is used as it is; otherwise the server copy is downloaded into the
// private folder "Attachments" of the app's cache directory (this user's, mode
// 0700; a folder or copy that is a link or someone else's is never used), as
// "<ID>-<name>" with the name reduced to a safe base name. Only https
// addresses are fetched and the size is capped; no credentials are sent.
// Main thread only.
class AttachmentDownloader : public QObject {
    Q_OBJECT
public:
    explicit AttachmentDownloader(QNetworkAccessManager &network, AttachmentDownloadOptions options = {},
                                  QObject *parent = nullptr);
    explicit AttachmentDownloader(QNetworkAccessManager &network, QObject *parent)
        : AttachmentDownloader(network, AttachmentDownloadOptions{}, parent) {}
    ~AttachmentDownloader() override;

    QString folder() const { return m_folder; }

    // A copy already here: one this downloader made (while it is still this
    // user's own plain file), else the attachment's own local file.
    std::optional<QString> localCopy(const NoteAttachment &attachment) const;
    // The local copy, or a fresh download of the server copy (replacing an
    // older one). Throws AttachmentDownloadError, or CancelledError when the
    // downloader goes first.
    QCoro::Task<QString> fetch(const NoteAttachment &attachment);

    // `fileName` as a safe base name: no path parts, separators, NUL or
    // control characters, never "." or "..", at most maxNameBytes of UTF-8;
    // "attachment" when nothing is left.
    static QString safeFileName(const QString &fileName);
    // "<upper-case id>-<safe name>".
    static QString copyName(const QUuid &id, const QString &fileName);
    // Whether `url` may be fetched: https with a host, or (when allowed) http to loopback.
    static bool isAllowedUrl(const QUrl &url, bool allowLoopbackHttp);

    static constexpr int maxNameBytes = 200;

private:
    QCoro::Task<QString> download(QUuid id, QString fileName, QUrl url);
    QString prepareFolder() const;

    QNetworkAccessManager &m_network;
    AttachmentDownloadOptions m_options;
    QString m_folder;
    QHash<QUuid, QString> m_cached;
    CancelToken m_lifetime;
};
