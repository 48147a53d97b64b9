/*
 * Serves the attachments of the current note as list rows and carries out what the user does with
 * them: open, reveal, delete and add. reload() copies the rows from the note whenever the tools
 * object changes or reports new attachments. Opening and adding run as coroutines that outlive the
 * call that starts them, so they hold weak pointers and check them again after suspending.
 * Deleting takes two steps, with askDelete() holding the candidate until confirmDelete() or
 * cancelDelete(). The network manager and the downloader are created on first use.
 */
#include "note/AttachmentsTabModel.h"

#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "note/AttachmentDownloadError.h"
#include "note/NoteToolsViewModel.h"
#include "platform/core/AppError.h"
#include "platform/core/Paths.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <cmath>

AttachmentsTabModel::AttachmentsTabModel(QObject *parent) : QAbstractListModel(parent) {}

AttachmentsTabModel::~AttachmentsTabModel() = default;

Note *AttachmentsTabModel::note() const {
    return m_tools ? m_tools->note() : nullptr;
}

QObject *AttachmentsTabModel::toolsObject() const {
    return m_tools;
}

void AttachmentsTabModel::setToolsObject(QObject *tools) {
    // An object of another type casts to null and so clears the tools, just as null does.
    auto *value = qobject_cast<NoteToolsViewModel *>(tools);
    if (m_tools == value) {
        return;
    }
    if (m_tools) {
        // Without this, the previous tools object would go on reloading and refreshing this model.
        disconnect(m_tools, nullptr, this, nullptr);
    }
    m_tools = value;
    if (m_tools) {
        connect(m_tools, &NoteToolsViewModel::isUploadingAttachmentChanged, this,
                &AttachmentsTabModel::stateChanged);
        connect(m_tools, &NoteToolsViewModel::attachmentUploadProgressChanged, this,
                &AttachmentsTabModel::stateChanged);
        connect(m_tools, &NoteToolsViewModel::attachmentsChanged, this, &AttachmentsTabModel::reload);
    }
    // Reloaded before the signal, so whoever handles toolsChanged already finds the rows of the
    // new note.
    reload();
    Q_EMIT toolsChanged();
}

QObject *AttachmentsTabModel::homeObject() const {
    return m_home;
}

void AttachmentsTabModel::setHomeObject(QObject *home) {
    auto *value = qobject_cast<HomeViewModel *>(home);
    if (m_home != value) {
        m_home = value;
        Q_EMIT homeChanged();
    }
}

void AttachmentsTabModel::setDownloadOptions(AttachmentDownloadOptions options) {
    m_downloadOptions = std::move(options);
    // The next downloader() call builds one with the new options. Destroying the old one cancels
    // its running downloads and forgets which copies it made; the network manager is kept.
    m_downloader.reset();
}

AttachmentDownloader &AttachmentsTabModel::downloader() {
    if (!m_downloader) {
        if (!m_network) {
            m_network = std::make_unique<QNetworkAccessManager>();
        }
        AttachmentDownloadOptions options = m_downloadOptions;
        // An empty folder here means one under the temporary directory, not the downloader's own
        // default in the cache directory.
        if (options.folder.isEmpty()) {
            options.folder = QDir(Paths::tempDir()).filePath(QStringLiteral("CorvaneAttachments"));
        }
        // The downloader keeps a reference to the network manager, so the manager has to outlive
        // it.
        m_downloader = std::make_unique<AttachmentDownloader>(*m_network, options);
    }
    return *m_downloader;
}

void AttachmentsTabModel::reload() {
    beginResetModel();
    m_attachments.clear();
    if (Note *n = note()) {
        // A note whose attachment list is absent is treated like one with an empty list.
        for (NoteAttachment *attachment : n->attachments().value_or(QList<NoteAttachment *>())) {
            m_attachments.append(attachment);
        }
    }
    endResetModel();
    Q_EMIT countChanged();
    // The empty state depends on the rows as well as on the upload, so it has to be read again
    // too.
    Q_EMIT stateChanged();
}

// Finds the row by ID, since a reload during a download may have moved or removed it. Only the two
// roles that a download affects are announced.
void AttachmentsTabModel::changedRow(const QUuid &id) {
    for (int row = 0; row < m_attachments.size(); ++row) {
        if (m_attachments[row] && m_attachments[row]->id() == id) {
            Q_EMIT dataChanged(index(row), index(row), {IsDownloadingRole, CanRevealRole});
        }
    }
}

bool AttachmentsTabModel::showsEmptyState() const {
    // While the first file uploads there are no rows yet, but the upload progress takes the place
    // of the empty state.
    return m_attachments.isEmpty() && !isUploading();
}

bool AttachmentsTabModel::isUploading() const {
    return m_tools && m_tools->isUploadingAttachment();
}

double AttachmentsTabModel::uploadProgress() const {
    const double progress = m_tools ? m_tools->attachmentUploadProgress() : 0;
    // clamp() lets NaN through, so non-finite values become 0 first: 1.3 gives 1, NaN gives 0.
    // uploadPercentText() relies on this, as it rounds the result to an integer.
    return std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0;
}

QString AttachmentsTabModel::uploadPercentText() const {
    const QLocale locale = L10n::displayLocale();
    // Number and percent sign both follow the display language; 0.456 reads as 46 percent.
    return locale.toString(qRound(uploadProgress() * 100)) + locale.percent();
}

QString AttachmentsTabModel::deleteCandidateName() const {
    return m_deleteCandidate ? m_deleteCandidate->fileName() : QString();
}

QVariantMap AttachmentsTabModel::texts() const {
    return {
        {QStringLiteral("title"), L10n::text("noteDetails.tabs.attachments", "").toUpper()},
        {QStringLiteral("description"),
         L10n::text("mac.attachments.description", "Images, documents, and other files attached to this note.")},
        {QStringLiteral("add"), L10n::text("attachments.menu.addTitle", "")},
        {QStringLiteral("uploading"), L10n::text("mac.attachments.uploading", "Uploading attachment…")},
        {QStringLiteral("emptyTitle"), L10n::text("attachments.empty.title", "")},
        {QStringLiteral("emptyMessage"),
         L10n::text("mac.attachments.empty.message", "Add an image, PDF, document, or text file up to 10 MB.")},
        {QStringLiteral("attach"), L10n::text("attachments.menu.fileAttach", "")},
        {QStringLiteral("downloading"), L10n::text("attachments.state.downloading", "")},
        {QStringLiteral("open"), L10n::text("mac.common.open", "Open")},
        {QStringLiteral("showInFolder"), L10n::text("mac.attachments.showInFolder", "Show in Folder")},
        {QStringLiteral("delete"), L10n::text("common.delete", "")},
        {QStringLiteral("deleteTitle"), L10n::text("mac.attachments.delete.title", "Delete attachment?")},
        {QStringLiteral("deleteMessage"),
         L10n::text("mac.attachments.delete.message", "The attachment will be removed from this note.")},
        {QStringLiteral("cancel"), L10n::text("common.cancel", "")},
        {QStringLiteral("downloadFailed"), L10n::text("attachments.download.failed", "")},
        {QStringLiteral("ok"), L10n::text("common.ok", "")},
        {QStringLiteral("more"), L10n::text("mac.attachments.more", "More")},
    };
}

QString AttachmentsTabModel::iconName(const QString &mimeType) {
    if (mimeType.startsWith(QLatin1String("image/"))) {
        return QStringLiteral("photo");
    }
    if (mimeType == QLatin1String("application/pdf")) {
        return QStringLiteral("doc.richtext");
    }
    // Matches the older "application/msword" as well as the long Open XML type, which contains
    // "wordprocessingml".
    if (mimeType.contains(QLatin1String("word"))) {
        return QStringLiteral("doc.text");
    }
    if (mimeType.startsWith(QLatin1String("text/"))) {
        return QStringLiteral("doc.plaintext");
    }
    return QStringLiteral("doc");
}

QString AttachmentsTabModel::detailLine(qint64 bytes, const QDateTime &createdAt, const QLocale &locale) {
    // Units are decimal and a negative size counts as 0. In an English locale, 300 bytes read "1
    // KB", 1500 read "2 KB" and 2500000 read "2.5 MB".
    const double size = double(std::max<qint64>(bytes, 0));
    QString sizeText;
    if (size < 1000.0 * 1000) {
        // Files under a kilobyte still read as one, never as "0 KB".
        const double kb = bytes > 0 ? std::max(1.0, std::round(size / 1000)) : 0;
        sizeText = locale.toString(kb, 'f', 0) + QStringLiteral(" KB");
    } else if (size < 1000.0 * 1000 * 1000) {
        sizeText = locale.toString(size / 1e6, 'f', 1) + QStringLiteral(" MB");
    } else {
        sizeText = locale.toString(size / 1e9, 'f', 1) + QStringLiteral(" GB");
    }
    // Converted to local time first, so the day shown is the user's and not that of the stored
    // time zone.
    const QString dateText = createdAt.isValid() ? locale.toString(createdAt.toLocalTime().date(), QLocale::ShortFormat)
                                                 : QString();
    return sizeText + QStringLiteral(" · ") + dateText;
}

void AttachmentsTabModel::setDownloadError(const QString &text) {
    if (m_downloadError != text) {
        m_downloadError = text;
        Q_EMIT downloadErrorChanged();
    }
}

void AttachmentsTabModel::open(int row) {
    if (row >= 0 && row < m_attachments.size() && m_attachments[row]) {
        opening(m_attachments[row]); // runs on by itself; ends in the preview or the error alert
    }
}

QCoro::Task<void> AttachmentsTabModel::opening(NoteAttachment *attachment) {
    // The model and the attachment can both be destroyed while the download is awaited. The ID and
    // title are copied below so that the rest needs only the model.
    QPointer<AttachmentsTabModel> self(this);
    QPointer<NoteAttachment> item(attachment);
    if (!item) {
        co_return;
    }
    const QUuid id = item->id();
    const QString title = item->fileName();
    AttachmentDownloader &loader = downloader();
    // An attachment with a local copy is not marked as downloading, so its row shows no download
    // state while it opens.
    const bool downloads = !loader.localCopy(*item).has_value();
    if (downloads) {
        m_downloading.insert(id);
        changedRow(id);
    }
    std::optional<QString> path;
    QString failure;
    try {
        auto fetching = loader.fetch(*item);
        path = co_await std::move(fetching);
    } catch (const CancelledError &) {
        co_return;
    } catch (const AttachmentDownloadError &error) {
        // AttachmentDownloadError derives from AppError, so this handler must stand before the
        // general one, or it would not be reached.
        failure = error.kind() == AttachmentDownloadError::Kind::invalidUrl
                      ? L10n::text("attachments.error.invalidUrl", "")
                      : error.localizedDescription();
    } catch (const AppError &error) {
        failure = error.localizedDescription();
    }
    if (!self) {
        co_return;
    }
    m_downloading.remove(id);
    // Also makes the view ask for CanRevealRole again, which a finished download may have turned
    // true.
    changedRow(id);
    if (!failure.isEmpty()) {
        setDownloadError(failure);
    } else if (path) {
        Q_EMIT previewRequested(*path, title);
    }
}

void AttachmentsTabModel::reveal(int row) {
    if (row < 0 || row >= m_attachments.size() || !m_attachments[row]) {
        return;
    }
    // Revealing starts no download; without a local copy nothing happens, in step with
    // CanRevealRole.
    const auto copy = downloader().localCopy(*m_attachments[row]);
    if (!copy) {
        return;
    }
    // A handler, when set, gets the file itself; otherwise the desktop opens the folder that holds
    // it.
    if (m_reveal) {
        m_reveal(*copy);
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*copy).absolutePath()));
    }
}

void AttachmentsTabModel::askDelete(int row) {
    if (row >= 0 && row < m_attachments.size() && m_attachments[row]) {
        // Holds the attachment and not its row, so a reload between question and answer can't turn
        // the deletion on another one.
        m_deleteCandidate = m_attachments[row];
        Q_EMIT deleteCandidateChanged();
    }
}

void AttachmentsTabModel::confirmDelete() {
    // Null when the attachment was destroyed while the question was open; then the question closes
    // and nothing is deleted.
    NoteAttachment *candidate = m_deleteCandidate;
    m_deleteCandidate.clear();
    Q_EMIT deleteCandidateChanged();
    if (candidate && m_home && note()) {
        m_home->deleteAttachment(note(), candidate); // runs on by itself; the home model reports a failure
    }
}

void AttachmentsTabModel::cancelDelete() {
    if (m_deleteCandidate) {
        m_deleteCandidate.clear();
        Q_EMIT deleteCandidateChanged();
    }
}

void AttachmentsTabModel::dismissError() {
    setDownloadError(QString());
}

void AttachmentsTabModel::chooseFile() {
    // The documents folder, or the home folder where there is none (the chooser refuses a missing one).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    auto *dialog = new QFileDialog(
        nullptr, L10n::text("attachments.menu.addTitle", ""), folder,
        L10n::text("mac.attachments.fileFilter",
                   "Images, PDFs, documents and text (*.png *.jpg *.jpeg *.gif *.heic *.webp *.pdf *.doc "
                   "*.docx *.txt *.md *.rtf);;All files (*)"));
    dialog->setObjectName(QStringLiteral("attachmentFileDialog"));
    // The dialog has no parent, so it has to free itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // open() returns at once and the choice arrives here later. A cancelled dialog emits no
    // fileSelected, so nothing is added.
    connect(dialog, &QFileDialog::fileSelected, this, [self = QPointer(this)](const QString &path) {
        if (self && !path.isEmpty()) {
            self->add(QUrl::fromLocalFile(path));
        }
    });
    dialog->open();
}

void AttachmentsTabModel::add(const QUrl &fileUrl) {
    if (fileUrl.isLocalFile()) {
        adding(fileUrl); // runs on by itself; the tools and home models report the outcome
    }
}

namespace {

// How often a file the busy model refused is handed on again, and how long
// (in seconds) each time the model may stay busy first.
constexpr int maxAddAttempts = 3;
// Three attempts with 60 waits of at most one second each bound the waiting to about three minutes
// in all.
constexpr int idleWaits = 60;

// Tells refusals that pass by themselves from the others; any other refusal ends the attempts in
// adding() at once.
bool isBusyRefusal(HomeViewModel::Refusal refusal) {
    using Refusal = HomeViewModel::Refusal;
    return refusal == Refusal::refreshing || refusal == Refusal::uploading || refusal == Refusal::busy;
}

} // namespace

bool AttachmentsTabModel::drop(const QList<QUrl> &urls) {
    // Only the first URL counts: it decides whether the drop is accepted, and any further files
    // are ignored.
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        return false;
    }
    add(urls.first());
    return true;
}

// Adds a file in two stages: the tools model uploads it and returns a record, then the home model
// attaches that record to the note. In between, this coroutine owns the record. The note is fixed
// at the start, so switching to another one meanwhile doesn't redirect the file. No member of this
// model is used after the first suspension, so the work can finish without it.
QCoro::Task<bool> AttachmentsTabModel::adding(QUrl fileUrl) {
    QPointer<NoteToolsViewModel> tools = m_tools;
    QPointer<HomeViewModel> home = m_home;
    QPointer<Note> target = note();
    if (!tools || !home || !target) {
        co_return false;
    }
    auto uploading = tools->uploadAttachment(fileUrl);
    NoteAttachment *attachment = co_await std::move(uploading);
    if (!attachment) {
        co_return false;
    }
    if (!home || !target) {
        // With the home model or the note gone, nobody is left to take the record over.
        delete attachment;
        co_return false;
    }
    // The library takes the record only when the note takes the file; a
    // refused one is still ours to free. A busy model refuses for a while
    // only (the window coming back from the file chooser refreshes the
    // library): the file is handed on again once the model is idle.
    QPointer<NoteAttachment> added(attachment);
    bool done = false;
    for (int attempt = 0; attempt < maxAddAttempts && home && target && added; ++attempt) {
        // The wait ends at the signal or after one second, and isIdle() is asked again either way,
        // because the model may be busy once more by the time this resumes. The time limit also
        // lets the loop notice that the home model is gone.
        for (int wait = 0; home && !home->isIdle() && wait < idleWaits; ++wait) {
            auto idle = qCoro(home.data(), &HomeViewModel::idleChanged, std::chrono::seconds(1));
            co_await std::move(idle);
        }
        // The home model, the note and the record could each have been destroyed during the waits.
        if (!home || !target || !added) {
            break;
        }
        auto recording = home->addAttachment(target, added);
        done = co_await std::move(recording);
        // Only a passing refusal is worth another attempt; success, a lasting refusal or a
        // vanished model ends the loop.
        if (done || !home || !isBusyRefusal(home->refusal())) {
            break;
        }
    }
    // A record with a parent belongs to that parent, and deleting it here would take it from its
    // owner. One already destroyed reads as null.
    if (!done && added && !added->parent()) {
        delete added.data();
    }
    co_return done;
}

int AttachmentsTabModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a row has no children of its own.
    return parent.isValid() ? 0 : int(m_attachments.size());
}

QVariant AttachmentsTabModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid, foreign and out-of-range indexes, which the at() below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    NoteAttachment *attachment = m_attachments.at(index.row());
    if (!attachment) {
        return {};
    }
    switch (role) {
    case AttachmentRole:
        return QVariant::fromValue<QObject *>(attachment);
    case FileNameRole:
        return ShownText::title(attachment->fileName());
    case SymbolRole:
        return iconName(attachment->mimeType());
    case DetailRole:
        return detailLine(attachment->fileSize(), attachment->createdAt());
    case IsDownloadingRole:
        // Kept by ID outside the rows, so the mark survives a reload during the download.
        return m_downloading.contains(attachment->id());
    case CanRevealRole:
        // The cast is needed because downloader() creates its objects on first use, even when a
        // view merely reads this role. The answer comes from the disk at each read, so it changes
        // without a signal when a copy is deleted.
        return const_cast<AttachmentsTabModel *>(this)->downloader().localCopy(*attachment).has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> AttachmentsTabModel::roleNames() const {
    // Views refer to these names, so a new role needs an entry here as well as a case in data().
    return {{AttachmentRole, "attachment"}, {FileNameRole, "fileName"},
            {SymbolRole, "symbol"},         {DetailRole, "detail"},
            {IsDownloadingRole, "isDownloading"}, {CanRevealRole, "canReveal"}};
}
