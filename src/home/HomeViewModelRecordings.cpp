// The recording uploads of HomeViewModel: the upload-waiting pass, the
// import of an audio file and the retry of one upload.

#include "home/HomeViewModel.h"

#include "account/SessionStoring.h"
#include "backend/APIError.h"
#include "backend/NetworkError.h"
#include "home/AudioImporting.h"
#include "home/UploadClaims.h"
#include "library/Note.h"
#include "platform/async/LifetimeGuard.h"

#include <QFileInfo>

namespace {

// A failure without an answer of the backend: the connection is down, so the
// other recordings wait for the next pass.
bool isTransportFailure(const std::exception_ptr &failure) {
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

UploadClaims &HomeViewModel::uploadClaims() const {
    return UploadClaims::forAccount(m_accountID);
}

QCoro::Task<HomeViewModel::UploadOutcome> HomeViewModel::uploadHeld(QUuid id) {
    UploadClaims &claims = uploadClaims();
    if (!claims.claim(id)) {
        co_return UploadOutcome{};
    }
    // The note as stored now, not as this context last read it: another
    // model may have uploaded, trashed or deleted it since.
    QPointer<Note> note;
    try {
        note = m_library.noteWithID(id);
    } catch (...) {
        note = nullptr;
    }
    const bool synced = note && !note->serverNoteId().value_or(QString()).isEmpty();
    if (!note || synced || note->isTrashed().value_or(false)) {
        claims.release(id);
        co_return UploadOutcome{};
    }
    UploadOutcome outcome;
    outcome.ran = true;
    outcome.note = note;
    try {
        auto uploading = m_audioImporter->uploadAudio(note.data());
        co_await std::move(uploading);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    claims.release(id);
    co_return outcome;
}

void HomeViewModel::releaseInterruptedUploads(const QList<Note *> &candidates) {
    // The uploading mark only means something while an upload of this process
    // runs; one left by a quit or a crash would keep the note waiting forever.
    bool changed = false;
    for (Note *note : candidates) {
        if (note->isUploading().value_or(false) && !uploadClaims().isClaimed(note->id())) {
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

QCoro::Task<int> HomeViewModel::uploadPendingRecordings() {
    if (m_isRefreshing || m_isMutating || !accountMatches() || m_sessionExpired) {
        co_return 0;
    }
    // Only the ids are kept: each note is read again just before its upload.
    QList<QUuid> waiting;
    try {
        const QList<Note *> candidates = m_library.notesAwaitingUpload();
        releaseInterruptedUploads(candidates);
        for (Note *note : candidates) {
            if (note->needsAudioUpload() && !note->isUploading().value_or(false)) {
                waiting.append(note->id());
            }
        }
    } catch (...) {
        co_return 0;
    }
    if (waiting.isEmpty()) {
        co_return 0;
    }

    setIsMutating(true);
    m_uploadRunning = true;
    LifetimeGuard alive(this);
    int count = 0;
    for (const QUuid &id : waiting) {
        if (!m_session->isLoggedIn() || !accountMatches()) {
            break;
        }
        auto uploading = uploadHeld(id);
        const UploadOutcome outcome = co_await std::move(uploading);
        if (!alive) {
            co_return count;
        }
        if (outcome.ran && !outcome.failure) {
            ++count;
        } else if (outcome.failure && isTransportFailure(outcome.failure)) {
            break;
        }
        // The backend's refusals are dropped: the importer marked the note failed.
    }
    m_uploadRunning = false;
    setIsMutating(false);
    reloadFromLibrary(false, false);
    co_return count;
}

QCoro::Task<void> HomeViewModel::uploadNoteAudio(Note *target) {
    if (!target) {
        co_return;
    }
    LifetimeGuard alive(this);
    auto uploading = uploadHeld(target->id());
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
    const QPointer<Note> note = outcome.note;
    if (!outcome.ran || !note) {
        co_return;
    }
    const QFileInfo file(note->localAudioPath().value_or(QString()));
    const double megabytes = file.exists() ? double(file.size()) / 1048576.0 : 0.0;
    m_track(AnalyticsEvent::audioUploaded(note->audioLength(), megabytes));
}

QCoro::Task<bool> HomeViewModel::importAudio(QString path, std::optional<QString> title) {
    if (const auto busy = busyRefusal()) {
        refuse(*busy);
        co_return false;
    }
    if (!accountMatches()) {
        refuse(Refusal::otherAccount);
        co_return false;
    }
    if (m_sessionExpired) {
        refuse(Refusal::sessionExpired);
        co_return false;
    }
    setRefusal(Refusal::none);
    setIsMutating(true);
    QPointer<Note> note;
    try {
        note = m_audioImporter->importFile(path, m_accountID);
        const QString trimmed = title.value_or(QString()).trimmed();
        if (note && !trimmed.isEmpty()) {
            note->setTitle(trimmed);
            try {
                m_library.save();
            } catch (...) {
                // The note keeps the file's name; nothing waits for a later save.
                m_library.rollback();
                throw;
            }
        }
    } catch (...) {
        messageForError(std::current_exception(), false);
        setIsMutating(false);
        reloadFromLibrary(false, false);
        co_return false;
    }

    m_uploadRunning = true;
    setSelection(HomeDestination(HomeDestination::Kind::notes));
    if (note) {
        selectNote(note);
    }
    LifetimeGuard alive(this);
    auto uploading = uploadNoteAudio(note.data());
    co_await std::move(uploading);
    if (!alive) {
        co_return true;
    }
    m_uploadRunning = false;
    setIsMutating(false);
    reloadFromLibrary(false, false);
    co_return true;
}

QCoro::Task<void> HomeViewModel::retryUpload(Note *target) {
    QPointer<Note> note(target);
    if (const auto busy = busyRefusal()) {
        refuse(*busy);
        co_return;
    }
    if (!accountMatches()) {
        refuse(Refusal::otherAccount);
        co_return;
    }
    setRefusal(Refusal::none);
    setIsMutating(true);
    m_uploadRunning = true;
    LifetimeGuard alive(this);
    auto uploading = uploadNoteAudio(note.data());
    co_await std::move(uploading);
    if (!alive) {
        co_return;
    }
    m_uploadRunning = false;
    setIsMutating(false);
    reloadFromLibrary(false, false);
}

void HomeViewModel::requestImportAudio(const QString &path) {
    importAudio(path);
}

void HomeViewModel::requestRetryUpload(QObject *note) {
    retryUpload(qobject_cast<Note *>(note));
}
