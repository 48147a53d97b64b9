// Note details loading of HomeViewModel.

#include "home/HomeViewModel.h"

#include "backend/APIError.h"
#include "home/RecordIDs.h"
#include "home/UsableServerID.h"
#include "library/Note.h"
#include "library/NoteDetailsRepositoryProtocol.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// A blank summary is enough to call for a fetch, whatever else is stored. With a summary present,
// an empty transcription counts only when the note has audio: length 0 and summary "Plan" gives
// false, length 12 with no transcription gives true.
bool detailsMissing(const Note &note) {
    if (note.summary().trimmed().isEmpty()) {
        return true;
    }
    return note.transcriptionJson().value_or(QString()).isEmpty() && note.audioLength() > 0;
}

// A stored length cut down to whole seconds; 0 when it is no usable number.
double wholeSeconds(double seconds) {
    // The bound lies just under 2^63 (about 9.223e18), so whatever passes still fits a signed
    // 64-bit integer. NaN and the infinities are caught by the first test.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) {
        return 0;
    }
    return std::trunc(seconds);
}

// A field absent from the answer leaves the stored value alone, so a partial answer erases
// nothing. An empty title is ignored too, while an empty text or summary does overwrite.
void writeDetails(Note &note, const NoteDetailsData &data) {
    if (data.title && !data.title->isEmpty()) {
        note.setTitle(*data.title);
    }
    if (data.text) {
        note.setText(*data.text);
    }
    if (data.summary) {
        note.setSummary(*data.summary);
    }
    if (data.isPinned) {
        note.setIsPinned(*data.isPinned);
    }
    if (data.isLocked) {
        note.setIsLocked(*data.isLocked);
    }
    if (data.tag) {
        note.setTagId(data.tag->id);
        note.setTagName(data.tag->name);
    }
    if (data.recordingDetails) {
        if (data.recordingDetails->recordingUrl) {
            note.setServerAudioUrl(data.recordingDetails->recordingUrl);
        }
        // Without a duration in the answer the note's own length stands in, cut to whole seconds:
        // 63.8 becomes 63.
        note.setReportedAudioLength(data.recordingDetails->durationInSeconds
                                        ? double(*data.recordingDetails->durationInSeconds)
                                        : wholeSeconds(note.audioLength()));
    }
    if (data.status) {
        note.setProcessingStatus(*data.status);
    }
    if (data.segments) {
        QJsonArray segments;
        for (const SegmentDTO &segment : *data.segments) {
            segments.append(segment.toJson());
        }
        // An empty segment list is stored as "[]", which is not an empty string, so detailsMissing
        // no longer asks for the transcription of such a note.
        note.setTranscriptionJson(QString::fromUtf8(QJsonDocument(segments).toJson(QJsonDocument::Compact)));
    }
}

// The tasks of the details that can be matched to stored ones (those with an
// id, a title and a status), in the form a library page carries them.
QList<FetchNoteTaskDTO> pageTasks(const QList<TaskDTO> &tasks) {
    QList<FetchNoteTaskDTO> page;
    for (const TaskDTO &task : tasks) {
        if (!task.id || !task.title || !task.status) {
            continue;
        }
        FetchNoteTaskDTO item;
        item.id = *task.id;
        item.title = *task.title;
        item.description = task.description;
        item.reminderDateTime = task.reminderDateTime;
        item.status = *task.status;
        item.repeatRate = task.repeatRate;
        // Missing times travel as empty strings; unlike id, title and status they don't exclude
        // the task.
        item.createdAt = task.createdAt.value_or(QString());
        item.updatedAt = task.updatedAt.value_or(QString());
        page.append(item);
    }
    return page;
}

} // namespace

bool HomeViewModel::isLoadingDetails(const Note *note) const {
    return note && m_loadingDetailIDs.contains(note->id());
}

void HomeViewModel::setLoadingDetails(const QUuid &id, bool running) {
    if (RecordIDs::mark(m_loadingDetailIDs, id, running)) {
        Q_EMIT loadingDetailIDsChanged();
    }
}

// Fetches only for a note with a usable server id, no fetch under way and something missing;
// otherwise it ends silently.
QCoro::Task<void> HomeViewModel::loadDetails(Note *target) {
    QPointer<Note> note(target);
    const auto serverID = note ? UsableServerID::parse(note->serverNoteId()) : std::nullopt;
    if (!serverID || isLoadingDetails(note) || !detailsMissing(*note)) {
        co_return;
    }
    // The id is copied because the note may be deleted during the request, and the loading mark
    // must still be cleared.
    const QUuid id = note->id();
    // Set before the first wait, so a second call for the same note meets the mark and returns.
    setLoadingDetails(id, true);
    LifetimeGuard alive(this);
    try {
        auto fetching = m_detailsRepository->fetchNoteDetails(*serverID);
        const APIResponse<NoteDetailsData> answer = co_await std::move(fetching);
        alive.check();
        if (!note) {
            throw CancelledError();
        }
        if (!answer.success || !answer.data) {
            throw APIError(APIError::Kind::decodingError);
        }
        writeDetails(*note, *answer.data);
        try {
            // A note opened once its processing ended has its tasks here
            // before any reconciliation brings them.
            if (answer.data->tasks) {
                m_library.upsertServerTasks(note, pageTasks(*answer.data->tasks));
            }
            m_library.save();
        } catch (...) {
            // Nothing unsaved stays behind for a later, unrelated save.
            m_library.rollback();
            // Goes on to the outer handlers, which clear the loading mark and, unless it is a
            // cancellation, show a message.
            throw;
        }
        reloadFromLibrary(false, false);
    } catch (const CancelledError &) {
        // Cancellation shows no message; the mark is cleared only while the model still exists.
        if (alive) {
            setLoadingDetails(id, false);
        }
        co_return;
    } catch (...) {
        if (!alive) {
            co_return;
        }
        messageForError(std::current_exception(), false);
    }
    setLoadingDetails(id, false);
}

void HomeViewModel::requestDetails(QObject *note) {
    loadDetails(qobject_cast<Note *>(note));
}
