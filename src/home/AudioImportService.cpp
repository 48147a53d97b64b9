#include "home/AudioImportService.h"

#include "backend/APIError.h"
#include "backend/RecordingRepositoryProtocol.h"
#include "home/AccountAudioFiles.h"
#include "home/AudioImportLimits.h"
#include "home/HomeDataError.h"
#include "home/HomeLibraryStoring.h"
#include "home/UploadProgressTracker.h"
#include "library/Note.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <cmath>

AudioImportService::AudioImportService(HomeLibraryStoring &library, RecordingRepositoryProtocol &recordings,
                                       UploadProgressTracker &progress, Clock &clock, QString dataDirectory,
                                       QObject *parent, MeasureLength measureLength)
    : QObject(parent), m_library(library), m_recordings(recordings), m_progress(progress), m_clock(clock),
      m_dataDirectory(std::move(dataDirectory)), m_measureLength(std::move(measureLength)) {
    if (!m_measureLength) {
        m_measureLength = [](QString path) -> QCoro::Task<std::optional<double>> {
            auto measuring = AudioImportLimits::Details::load(std::move(path));
            const AudioImportLimits::Details details = co_await std::move(measuring);
            co_return details.seconds;
        };
    }
}

Note *AudioImportService::importFile(const QString &path, std::optional<qint64> accountID) {
    const QString folder = AccountAudioFiles::audioDirectory(accountID, m_dataDirectory);
    if (!PrivateFiles::makeFolder(folder)) {
        throw AppError(QStringLiteral("The audio folder could not be created."));
    }
    const QFileInfo source(path);
    QString destination =
        folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!source.suffix().isEmpty()) {
        destination += QLatin1Char('.') + source.suffix();
    }
    // The copy keeps the source's mode: the account's audio is the owner's only.
    if (!QFile::copy(path, destination) || !PrivateFiles::restrictFile(destination)) {
        QFile::remove(destination);
        throw AppError(QStringLiteral("The audio file could not be copied."));
    }

    auto *note = new Note;
    const QDateTime now = m_clock.now();
    note->setId(QUuid::createUuid());
    note->setTitle(source.completeBaseName());
    note->setTimestamp(now);
    note->setLastEdited(now);
    note->setLocalAudioPath(QDir::toNativeSeparators(destination));
    note->setAudioLength(0);
    note->setIsPinned(false);
    note->setIsLocked(false);
    note->setIsTrashed(false);
    note->setIsUploading(false);
    note->setIsPublished(false);
    note->setViewOnce(false);
    note->setIsPasswordProtected(false);
    // A new note waits for its upload until one succeeds.
    note->setIsUploadFailed(true);
    note->setTasks(QList<NoteTask *>());
    note->setCrafts(QList<Craft *>());
    note->setAttachments(QList<NoteAttachment *>());

    m_library.insertNote(note);
    try {
        m_library.save();
    } catch (...) {
        // Nothing of a failed import stays behind for a later save to commit.
        m_library.rollback();
        QFile::remove(destination);
        throw;
    }
    return note;
}

QCoro::Task<void> AudioImportService::uploadAudio(Note *target) {
    QPointer<Note> note(target);
    if (!note || !note->localAudioPath()) {
        throw HomeDataError(HomeDataError::Kind::missingAudio);
    }
    const QString path = *note->localAudioPath();
    const QUuid id = note->id();

    note->setIsUploading(true);
    try {
        m_library.save();
    } catch (...) {
        m_library.rollback();
        throw;
    }

    m_progress.begin(id);
    // Reports may come from any thread; each one reaches the main thread on
    // its own and is ignored there once the upload has finished.
    QPointer<UploadProgressTracker> progress(&m_progress);
    UploadProgress onProgress = [progress, id](double fraction) {
        QMetaObject::invokeMethod(
            progress.data(),
            [progress, id, fraction] {
                if (progress) {
                    progress->update(id, fraction);
                }
            },
            Qt::QueuedConnection);
    };

    LifetimeGuard alive(this);
    std::exception_ptr failure;
    try {
        // The file's own length wins over the backend's figure, which may be an estimate.
        auto measuring = m_measureLength(path);
        const std::optional<double> measured = co_await std::move(measuring);
        alive.check();
        auto uploading = m_recordings.uploadRecording(path, recordingType, onProgress);
        const UploadRecordingDTO record = co_await std::move(uploading);
        alive.check();
        if (!note) {
            throw CancelledError();
        }
        if (!record.noteId) {
            throw APIError(APIError::Kind::decodingError);
        }
        const QString serverID = QString::number(*record.noteId);
        // A reconciliation that ran while the file was sent may already have
        // stored the backend's note for this recording. The note the user
        // holds becomes that note: the stored copy goes first (its content
        // stays on the backend and comes back with the next details load),
        // as a second row for one server id cannot be saved.
        if (Note *copy = m_library.noteWithServerID(serverID); copy && copy != note) {
            m_library.deleteNote(copy);
            m_library.save();
            if (!note) {
                throw CancelledError();
            }
        }
        const bool known = measured && std::isfinite(*measured) && *measured > 0;
        note->setServerNoteId(serverID);
        note->setServerAudioUrl(record.recordingUrl);
        if (known) {
            note->setLocalAudioLength(*measured);
        }
        note->setReportedAudioLength(record.durationInSeconds.value_or(0));
        note->setProcessingStatus(processingStatus);
        note->setIsUploading(false);
        note->setIsUploadFailed(false);
        m_library.save();
        m_progress.finish(id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }

    if (alive) {
        // Only the failure marks reach the store: a half-recorded answer whose
        // save failed is dropped first.
        m_library.rollback();
        if (note) {
            note->setIsUploading(false);
            note->setIsUploadFailed(true);
            try {
                m_library.save();
            } catch (...) {
                m_library.rollback();
            }
        }
    }
    if (progress) {
        progress->finish(id);
    }
    std::rethrow_exception(failure);
}
