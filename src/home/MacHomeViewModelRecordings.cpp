// The recording uploads of MacHomeViewModel: the upload-waiting pass, the
// import of an audio file and the retry of one upload.

#include "home/MacHomeViewModel.h"

#include "account/MacSessionStoring.h"
#include "backend/APIError.h"
#include "backend/NetworkError.h"
#include "home/MacAudioImporting.h"
#include "library/Note.h"
#include "platform/async/LifetimeGuard.h"

#include <QFileInfo>

namespace {

// A failure without an answer of the backend: the connection is down, so the
// other recordings wait for the next pass.
bool isTransportFailure(const std::exception_ptr &failure) {
    // Rethrowing is how the type behind an exception_ptr can be examined. The pointer must not be
    // null, so callers test for a failure first.
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkError &) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isUnauthorized(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        return error.kind() == APIError::Kind::unauthorized;
    } catch (...) {
        return false;
    }
}

} // namespace

// Runs one upload while the note's id is held in uploadingNoteIDs(), so two uploads of the same
// note cannot overlap here. A deleted or already held note returns at once with a default outcome.
// An exception of the importer is stored in the outcome, not thrown, so callers must look at
// `failure`.
QCoro::Task<MacHomeViewModel::UploadOutcome> MacHomeViewModel::uploadHeld(MacAudioImporting &importer,
                                                                          QPointer<Note> note) {
    if (!note || uploadingNoteIDs().contains(note->id())) {
        co_return UploadOutcome{};
    }
    // Copied because the note may be deleted while the upload is awaited, and its id must still be
    // removed afterwards.
    const QUuid id = note->id();
    uploadingNoteIDs().insert(id);
    UploadOutcome outcome;
    outcome.ran = true;
    try {
        auto uploading = importer.uploadAudio(note.data());
        co_await std::move(uploading);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // Reached after success and failure alike. An id left behind would make later calls skip this
    // note for as long as the process runs.
    uploadingNoteIDs().remove(id);
    co_return outcome;
}

// One set for the whole process, so an upload started by one model is also seen by another.
QSet<QUuid> &MacHomeViewModel::uploadingNoteIDs() {
    static QSet<QUuid> ids;
    return ids;
}

void MacHomeViewModel::releaseInterruptedUploads(const QList<Note *> &candidates) {
    // The uploading mark only means something while an upload of this process
    // runs; one left by a quit or a crash would keep the note waiting forever.
    bool changed = false;
    for (Note *note : candidates) {
        // An unset mark counts as not uploading. A set mark whose id is in the set belongs to a
        // running upload and is left alone.
        if (note->isUploading().value_or(false) && !uploadingNoteIDs().contains(note->id())) {
            note->setIsUploading(false);
            note->setIsUploadFailed(true);
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    try {
        m_library.save();
    } catch (...) {
        // The marks stay as they were; the next pass tries again.
        m_library.rollback();
    }
}

// Uploads the waiting recordings one after another and returns how many succeeded. It returns 0
// without starting when the model is busy, the account does not match or the session has expired.
QCoro::Task<int> MacHomeViewModel::uploadPendingRecordings() {
    if (m_isRefreshing || m_isMutating || !accountMatches() || m_sessionExpired) {
        co_return 0;
    }
    // Guarded pointers, since a later note can be deleted while an earlier one uploads;
    // uploadHeld() then skips it.
    QList<QPointer<Note>> waiting;
    try {
        const QList<Note *> candidates = m_library.notesAwaitingUpload();
        // Must come before the filter below: a note whose leftover mark is cleared here can still
        // join this same pass.
        releaseInterruptedUploads(candidates);
        for (Note *note : candidates) {
            if (note->needsAudioUpload() && !note->isUploading().value_or(false)) {
                waiting.append(note);
            }
        }
    } catch (...) {
        co_return 0;
    }
    if (waiting.isEmpty()) {
        co_return 0;
    }

    // Set before the first await, so that imports, retries and further passes turn away until this
    // one ends.
    setIsMutating(true);
    LifetimeGuard alive(this);
    MacAudioImporting &importer = *m_audioImporter;
    int count = 0;
    for (const QPointer<Note> &note : waiting) {
        // Tested again for each note, because a sign-out or a change of account can happen during
        // the previous upload.
        if (!m_session->isLoggedIn() || !accountMatches()) {
            break;
        }
        auto uploading = uploadHeld(importer, note);
        const UploadOutcome outcome = co_await std::move(uploading);
        // The model was destroyed during the upload, so no member may be touched, not even to
        // reset the mutating flag.
        if (!alive) {
            co_return count;
        }
        // With four notes where the first succeeds, the second is refused by the backend and the
        // third loses the connection, the count is 1 and the fourth is not tried.
        if (outcome.ran && !outcome.failure) {
            ++count;
        } else if (outcome.failure && isTransportFailure(outcome.failure)) {
            break;
        }
        // The backend's refusals are dropped: the importer marked the note failed.
    }
    setIsMutating(false);
    reloadFromLibrary(false, false);
    co_return count;
}

// Uploads one note for importAudio() and retryUpload(), which set and clear the mutating flag
// around it. Upload failures end here instead of reaching the caller.
QCoro::Task<void> MacHomeViewModel::uploadNoteAudio(Note *target) {
    QPointer<Note> note(target);
    LifetimeGuard alive(this);
    auto uploading = uploadHeld(*m_audioImporter, note);
    const UploadOutcome outcome = co_await std::move(uploading);
    const std::exception_ptr failure = outcome.failure;
    if (!alive) {
        co_return;
    }
    if (failure) {
        // No message: the note shows itself as failed and offers a retry.
        if (isUnauthorized(failure)) {
            setSessionExpired();
        }
        co_return;
    }
    // Without a run of its own there is nothing to track, and a note deleted meanwhile can no
    // longer be read.
    if (!outcome.ran || !note) {
        co_return;
    }
    const QFileInfo file(note->localAudioPath().value_or(QString()));
    // Bytes to megabytes of 1024 * 1024: a file of 5242880 bytes gives 5.0, a missing one 0.0.
    const double megabytes = file.exists() ? double(file.size()) / 1048576.0 : 0.0;
    m_track(AnalyticsEvent::audioUploaded(note->audioLength(), megabytes));
}

// The result tells whether the import worked, not the upload: it is true even when the upload
// fails afterwards.
QCoro::Task<bool> MacHomeViewModel::importAudio(QString path, std::optional<QString> title) {
    if (m_isRefreshing || m_isMutating || !accountMatches() || m_sessionExpired) {
        co_return false;
    }
    setIsMutating(true);
    QPointer<Note> note;
    try {
        note = m_audioImporter->importFile(path, m_accountID);
        const QString trimmed = title.value_or(QString()).trimmed();
        // A title of blanks only is trimmed to nothing and leaves the imported note's title alone.
        if (note && !trimmed.isEmpty()) {
            note->setTitle(trimmed);
            try {
                m_library.save();
            } catch (...) {
                // The note keeps the file's name; nothing waits for a later save.
                m_library.rollback();
                // Passed on to the outer catch, which reports the error and returns false before
                // an upload starts.
                throw;
            }
        }
    } catch (...) {
        messageForError(std::current_exception(), false);
        setIsMutating(false);
        reloadFromLibrary(false, false);
        co_return false;
    }

    setSelection(MacHomeDestination(MacHomeDestination::Kind::notes));
    if (note) {
        selectNote(note);
    }
    LifetimeGuard alive(this);
    auto uploading = uploadNoteAudio(note.data());
    co_await std::move(uploading);
    if (!alive) {
        co_return true;
    }
    setIsMutating(false);
    reloadFromLibrary(false, false);
    co_return true;
}

QCoro::Task<void> MacHomeViewModel::retryUpload(Note *target) {
    // A null or deleted note is tolerated: uploadHeld() returns without running, and the flag is
    // still cleared below.
    QPointer<Note> note(target);
    if (m_isRefreshing || m_isMutating || !accountMatches()) {
        co_return;
    }
    setIsMutating(true);
    LifetimeGuard alive(this);
    auto uploading = uploadNoteAudio(note.data());
    co_await std::move(uploading);
    if (!alive) {
        co_return;
    }
    setIsMutating(false);
    reloadFromLibrary(false, false);
}

void MacHomeViewModel::requestImportAudio(const QString &path) {
    // The returned task is dropped. QCoro starts a coroutine at once and lets it run on without
    // its handle, so the import continues and its result goes unread.
    importAudio(path);
}

void MacHomeViewModel::requestRetryUpload(QObject *note) {
    // The cast gives null for an object of another type, which retryUpload() accepts.
    retryUpload(qobject_cast<Note *>(note));
}
