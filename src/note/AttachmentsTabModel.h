#pragma once

#include "note/AttachmentDownloader.h"
#include "services/L10n.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <memory>

class HomeViewModel;
class NoteToolsViewModel;
class Note;
class NoteAttachment;
class QNetworkAccessManager;

// The note's attachments tab: one card per attachment in the note's order,
// the running upload, adding a file the user picks, deleting after a
// question, and opening: a copy already on this computer is used, otherwise
// the server copy is downloaded (under a safe name, into the private folder)
// and handed to the app's own preview. Files are never handed to another
// program; "Show in folder" reveals a copy in the file manager.
class AttachmentsTabModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *tools READ toolsObject WRITE setToolsObject NOTIFY toolsChanged)
    Q_PROPERTY(QObject *home READ homeObject WRITE setHomeObject NOTIFY homeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY stateChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY stateChanged)
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY stateChanged)
    Q_PROPERTY(QString uploadPercentText READ uploadPercentText NOTIFY stateChanged)
    Q_PROPERTY(QString downloadError READ downloadError NOTIFY downloadErrorChanged)
    Q_PROPERTY(QString deleteCandidateName READ deleteCandidateName NOTIFY deleteCandidateChanged)
    Q_PROPERTY(bool hasDeleteCandidate READ hasDeleteCandidate NOTIFY deleteCandidateChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum Role {
        AttachmentRole = Qt::UserRole + 1, // the NoteAttachment (QObject *)
        FileNameRole,                      // the name as the server gave it (shown as text only)
        SymbolRole,                        // by MIME type
        DetailRole,                        // "size · date"
        IsDownloadingRole,                 // its file is being downloaded
        CanRevealRole,                     // a copy is on this computer
    };
    Q_ENUM(Role)

    explicit AttachmentsTabModel(QObject *parent = nullptr);
    ~AttachmentsTabModel() override;

    QObject *toolsObject() const;
    void setToolsObject(QObject *tools);
    QObject *homeObject() const;
    void setHomeObject(QObject *home);
    // Test hooks: download options (before the first open) and how a file is revealed.
    void setDownloadOptions(AttachmentDownloadOptions options);
    void setReveal(std::function<void(const QString &)> reveal) { m_reveal = std::move(reveal); }

    int count() const { return int(m_attachments.size()); }
    bool showsEmptyState() const;
    bool isUploading() const;
    double uploadProgress() const;
    QString uploadPercentText() const;
    QString downloadError() const { return m_downloadError; }
    QString deleteCandidateName() const;
    bool hasDeleteCandidate() const { return !m_deleteCandidate.isNull(); }
    QVariantMap texts() const;

    // The symbol of a MIME type.
    static QString iconName(const QString &mimeType);
    // "size · date": the size in KB, MB or GB, the date without time.
    static QString detailLine(qint64 bytes, const QDateTime &createdAt, const QLocale &locale = L10n::displayLocale());

    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void reveal(int row);
    Q_INVOKABLE void askDelete(int row);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void dismissError();
    // Opens the file chooser; the chosen file is uploaded and added.
    Q_INVOKABLE void chooseFile();
    Q_INVOKABLE void add(const QUrl &fileUrl);
    // Files dropped on the tab: the first is added when it is a file on this
    // computer (the others are left); false refuses the drop (nothing dropped,
    // or a link).
    Q_INVOKABLE bool drop(const QList<QUrl> &urls);

    QCoro::Task<void> opening(NoteAttachment *attachment);
    QCoro::Task<bool> adding(QUrl fileUrl);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void toolsChanged();
    void homeChanged();
    void countChanged();
    void stateChanged();
    void downloadErrorChanged();
    void deleteCandidateChanged();
    // A copy on this computer is ready to show in the app's preview.
    void previewRequested(const QString &path, const QString &title);

private:
    void reload();
    void setDownloadError(const QString &text);
    void changedRow(const QUuid &id);
    AttachmentDownloader &downloader();
    Note *note() const;

    QPointer<NoteToolsViewModel> m_tools;
    QPointer<HomeViewModel> m_home;
    QList<QPointer<NoteAttachment>> m_attachments;
    QSet<QUuid> m_downloading;
    QPointer<NoteAttachment> m_deleteCandidate;
    QString m_downloadError;
    AttachmentDownloadOptions m_downloadOptions;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AttachmentDownloader> m_downloader;
    std::function<void(const QString &)> m_reveal;
};
