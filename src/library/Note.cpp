/*
 * Defines the note entity with its cascading links and indexes, and holds the note's rules about
 * audio. setReportedAudioLength chooses the length kept in `audioLength`, which formattedDuration
 * then displays. needsAudioUpload only reads the upload flags, the local path and the server
 * identifiers.
 */
#include "library/Note.h"

#include "library/Craft.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"

#include <cmath>

// The indexes go by field name, `isTrashed`, not by its column "isDeleted". The first one covers
// the two sort keys of NoteLibraryQuery.
CORVANE_STORE_DEFINE_ENTITY(Note, "Note", CORVANE_NOTE_FIELDS,
                            .toMany("tasks", &NoteTask::entityDescriptor, QStringLiteral("note"),
                                    Store::DeleteRule::Cascade)
                                .toMany("crafts", &Craft::entityDescriptor, QStringLiteral("note"),
                                        Store::DeleteRule::Cascade)
                                .toMany("attachments", &NoteAttachment::entityDescriptor,
                                        QStringLiteral("note"), Store::DeleteRule::Cascade)
                                .index({QStringLiteral("lastEdited"), QStringLiteral("timestamp")})
                                .index({QStringLiteral("isTrashed"), QStringLiteral("isPinned")})
                                .index({QStringLiteral("isTrashed"), QStringLiteral("isLocked")}))
CORVANE_STORE_DEFINE_TO_MANY(Note, NoteTask, tasks, setTasks, appendTask)
CORVANE_STORE_DEFINE_TO_MANY(Note, Craft, crafts, setCrafts, appendCraft)
CORVANE_STORE_DEFINE_TO_MANY(Note, NoteAttachment, attachments, setAttachments, appendAttachment)

namespace {

bool isFilled(const std::optional<QString> &text) {
    return text && !text->isEmpty();
}

} // namespace

QString Note::formattedDuration() const {
    return formatDuration(audioLength());
}

QString Note::formatDuration(double seconds) {
    // Truncating a double that is NaN, infinite or beyond 64 bits is undefined
    // behaviour; such a length has no meaningful display, so it reads as zero.
    const double whole = std::trunc(seconds);
    // 2^63 is exact as a double but one too large for qint64, so the upper test is `>=`; -2^63
    // still fits, so the lower one is `<`.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(whole) || whole >= limit || whole < -limit) {
        return QStringLiteral("0:00");
    }
    const auto total = static_cast<qint64>(whole);
    // 125.9 seconds truncates to 125, which is 2 minutes and 5 seconds: "2:05".
    const qint64 minutes = total / 60;
    const qint64 rest = total % 60; // sign of `total`
    return QString::asprintf("%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
}

void Note::setReportedAudioLength(double seconds) {
    const double local = localAudioLength().value_or(0);
    // A local length that is absent, zero, negative or not finite gives way to the reported one.
    // With 12.5 local and 13 reported, 12.5 stays.
    setAudioLength(std::isfinite(local) && local > 0 ? local : seconds);
}

bool Note::needsAudioUpload() const {
    // A recorded failure decides first, whatever the path and server fields say.
    if (isUploadFailed().value_or(false)) {
        return true;
    }
    if (!isFilled(localAudioPath())) {
        return false;
    }
    // Either identifier is enough to count as known to the backend; an empty string counts as
    // absent.
    if (isFilled(serverAudioUrl()) || isFilled(serverNoteId())) {
        return false;
    }
    return !isUploading().value_or(false);
}
