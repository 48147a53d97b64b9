/*
 * Picks the upload line of a card by the first rule that holds: a running upload, then a note with
 * no audio to send, then offline, then online. Nothing is kept between calls, so a caller has to
 * ask again after the note, the network or the tracker changes.
 */
#include "main_window/NoteRowStatus.h"

#include "home/UploadProgressTracker.h"
#include "library/Note.h"
#include "services/L10n.h"

NoteRowStatus NoteRowStatus::of(const Note &note, bool isOnline, const UploadProgressTracker &uploads) {
    NoteRowStatus status;
    // An absent flag counts as not uploading. This test comes first, so a running upload keeps
    // showing its progress even while offline.
    if (note.isUploading().value_or(false)) {
        status.kind = Kind::uploading;
        status.fraction = uploads.fraction(note.id());
        status.text = UploadProgressTracker::label(status.fraction);
        return status;
    }
    if (!note.needsAudioUpload()) {
        return status;
    }
    if (!isOnline) {
        status.kind = Kind::waiting;
        status.text = L10n::text("mac.home.row.waitingToUpload", "Waiting to upload");
        status.symbol = QStringLiteral("clock");
    } else {
        status.kind = Kind::retry;
        status.text = L10n::text("mac.home.row.uploadFailedRetry", "Upload failed — Retry");
        status.symbol = QStringLiteral("arrow.clockwise");
    }
    return status;
}

QString NoteRowStatus::kindName(Kind kind) {
    switch (kind) {
    case Kind::uploading:
        return QStringLiteral("uploading");
    case Kind::waiting:
        return QStringLiteral("waiting");
    case Kind::retry:
        return QStringLiteral("retry");
    case Kind::none:
        break;
    }
    return QStringLiteral("none");
}
