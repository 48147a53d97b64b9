/*
 * Merges pages of server notes into the local store. A page's ids are first resolved to stored
 * notes in chunked queries, then each item is applied to its match or to a new note, followed by
 * its crafts, tasks and attachments. The map from the lookup also takes in notes created during
 * the page, so repeated ids share one note. One save closes the page, and text and dates pass
 * through fallback chains that depend on whether the note is new.
 */
#include "sync/NoteSyncStore.h"

#include "library/Craft.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"
#include "platform/async/Clock.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/StoreContext.h"
#include "sync/RichTextReader.h"

#include <QSet>
#include <QUuid>

namespace {

// Server ids looked up per query: keeps each statement's expression small.
constexpr qsizetype lookupChunk = 100;

// Absent text and unreadable text both give nullopt, so callers apply one fallback to the two
// cases.
std::optional<QDateTime> dateOf(const std::optional<QString> &text) {
    return text ? Rfc3339::parse(*text) : std::nullopt;
}

std::optional<QDateTime> dateOf(const QString &text) {
    return Rfc3339::parse(text);
}

// serverNoteId equal to any of `ids` (not empty), as a balanced tree of
// alternatives: SQLite's parser refuses deeply nested expressions.
Store::Predicate anyServerId(const QStringList &ids) {
    // The recursion ends at one id, which is why the list must not be empty. A full chunk of 100
    // splits into 50 and 50, then 25s, and so on, nesting about 7 levels deep instead of 99.
    if (ids.size() == 1) {
        return Store::Predicate::equals(QStringLiteral("serverNoteId"), ids.first());
    }
    const qsizetype half = ids.size() / 2;
    return anyServerId(ids.mid(0, half)) || anyServerId(ids.mid(half));
}

template <typename T> std::optional<T> firstOf(std::optional<T> first, std::optional<T> second) {
    return first ? first : second;
}

} // namespace

NoteSyncStore::NoteSyncStore(StoreContext &modelContext, QString untitledNote)
    : NoteSyncStore(modelContext, std::move(untitledNote), SystemClock::shared()) {}

NoteSyncStore::NoteSyncStore(StoreContext &modelContext, QString untitledNote, Clock &clock)
    : m_context(modelContext), m_untitledNote(std::move(untitledNote)), m_clock(clock) {}

bool NoteSyncStore::isTrashMarker(const std::optional<QString> &sourceOfDelete) {
    if (!sourceOfDelete) {
        return false;
    }
    const QString upper = sourceOfDelete->toUpper();
    return upper == QLatin1String("THRASH") || upper == QLatin1String("TRASH");
}

QString NoteSyncStore::capitalized(const QString &text) {
    QString out;
    out.reserve(text.size());
    // Only white space starts a new word, and it is copied unchanged, so "twice-a  DAY" becomes
    // "Twice-a  Day" with both spaces kept.
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            out.append(c);
            wordStart = true;
        } else {
            out.append(wordStart ? c.toUpper() : c.toLower());
            wordStart = false;
        }
    }
    return out;
}

QHash<QString, Note *> NoteSyncStore::existingNotes(const QList<FetchNoteDTO> &items) {
    // Every lookup of the page happens before the page changes anything, so
    // one query serves many notes and no lookup has to see this page's own
    // pending inserts (those are tracked by the caller of this function).
    QStringList ids;
    // Repeated ids are dropped while the page order is kept, so each id is queried once.
    QSet<QString> seen;
    for (const auto &item : items) {
        const QString id = QString::number(item.id);
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    QHash<QString, Note *> found;
    // With 250 distinct ids the chunks hold 100, 100 and 50, since mid() stops at the end of the
    // list. An empty page runs no query.
    for (qsizetype start = 0; start < ids.size(); start += lookupChunk) {
        const Store::Predicate anyOf = anyServerId(ids.mid(start, lookupChunk));
        // Unsorted fetches answer in store order: the first note per id is the one to update.
        for (Note *note : m_context.fetch<Note>(Store::FetchDescriptor(anyOf))) {
            const QString id = note->serverNoteId().value_or(QString());
            if (!found.contains(id)) {
                found.insert(id, note);
            }
        }
    }
    return found;
}

void NoteSyncStore::upsert(const QList<FetchNoteDTO> &items) {
    QHash<QString, Note *> notes = existingNotes(items);
    for (const auto &item : items) {
        const QString serverId = QString::number(item.id);
        Note *note = notes.value(serverId);
        const bool inserted = note == nullptr;
        if (inserted) {
            note = new Note;
            // A new note gets its own local id besides the server id, and empty child lists rather
            // than absent ones.
            note->setId(QUuid::createUuid());
            note->setServerNoteId(serverId);
            note->setIsUploading(false);
            note->setIsUploadFailed(false);
            note->setTasks(QList<NoteTask *>());
            note->setCrafts(QList<Craft *>());
            note->setAttachments(QList<NoteAttachment *>());
            notes.insert(serverId, note); // a later item with this id updates it
        }
        apply(item, note, inserted);
    }
    // Saving after the loop means an exception from an earlier step leaves the whole page unsaved.
    m_context.save();
}

void NoteSyncStore::apply(const FetchNoteDTO &item, Note *note, bool inserted) {
    // One reading of the clock serves the note's own date fallbacks, so they agree with each
    // other. Crafts, tasks and attachments read the clock again for theirs.
    const QDateTime now = m_clock.now();
    const std::optional<QDateTime> created = dateOf(item.createdAt);
    const bool trashed = isTrashMarker(item.sourceOfDelete);

    note->setTitle(item.title.value_or(m_untitledNote));
    // An update without a readable creation date skips this and keeps the stored timestamp; a new
    // note always gets one, which the edit time below relies on.
    if (created || inserted) {
        note->setTimestamp(created.value_or(now));
    }
    note->setServerAudioUrl(item.recordingDetails ? std::optional(item.recordingDetails->recordingUrl)
                                                  : std::nullopt);
    note->setSummary(item.summary.value_or(QString()));
    // A new note has no stored rich text to fall back on, hence the null. A repeated id within the
    // page arrives with inserted false and is treated as stored.
    note->setText(resolvedText(item, inserted ? nullptr : note));
    note->setReportedAudioLength(item.recordingDetails ? double(item.recordingDetails->durationInSeconds)
                                                       : 0.0);
    note->setIsPinned(item.isPinned);
    note->setIsLocked(item.isLocked);
    note->setIsTrashed(trashed);
    // The order of preference is the server's trash time, then the stored one, then now. Syncing a
    // trashed note again without a readable time therefore does not move its deletion date
    // forward.
    if (trashed) {
        // A trash time that does not read keeps the one already stored.
        note->setDeletedAt(dateOf(item.trashDateTime).value_or(note->deletedAt().value_or(now)));
    } else {
        note->setDeletedAt(std::nullopt);
    }
    note->setTagName(item.tag ? std::optional(item.tag->name) : std::nullopt);
    note->setTagId(item.tag ? std::optional(item.tag->id) : std::nullopt);
    note->setIsPublished(item.isPublished);
    note->setPublishedExpiresAt(item.publishedExpiresAt);
    note->setViewOnce(item.burnAfterRead);
    note->setPublishedUrl(item.publishedUrl);
    note->setIsPasswordProtected(item.isPasswordProtected);
    if (inserted) {
        m_context.insert(note);
    }

    note->setProcessingStatus(item.status);
    // A note the backend reports as never edited keeps the edit time stored
    // here: its update time also moves when it is trashed, restored or
    // processed, which are no edits. A new row starts from the update time.
    const auto edited =
        inserted ? firstOf(dateOf(item.lastEditedAt), dateOf(item.updatedAt)) : dateOf(item.lastEditedAt);
    // The last fallback is the timestamp set earlier in this method, so that assignment has to
    // stay above this line.
    note->setLastEdited(edited.value_or(note->lastEdited().value_or(note->timestamp())));

    // An absent list and an empty one have the same effect here: the children already stored are
    // left as they are.
    if (item.userCrafts) {
        upsertCrafts(*item.userCrafts, note);
    }
    if (item.tasks) {
        upsertTasks(*item.tasks, note);
    }
    if (item.attachments) {
        upsertAttachments(*item.attachments, note, note->serverNoteId().value_or(QString()));
    }
}

// Tries the sources from most to least direct: the item's plain text, its rich text, then the rich
// text stored on this device. Empty text counts as no text and moves on to the next source.
QString NoteSyncStore::resolvedText(const FetchNoteDTO &item, const Note *stored) const {
    if (item.text && !item.text->isEmpty()) {
        return *item.text;
    }
    if (item.richText) {
        std::optional<QString> candidate;
        // The field may hold base64 or the rich text itself. Base64 is tried first; if decoding or
        // reading the decoded bytes fails, the string's own bytes are read as rich text.
        if (const auto bytes = RichTextReader::decodeBase64(*item.richText)) {
            candidate = RichTextReader::plainTextFromRichText(*bytes);
        }
        if (!candidate) {
            candidate = RichTextReader::plainTextFromRichText(item.richText->toUtf8());
        }
        // A string that neither reading accepts is used literally, so the candidate is set from
        // here on and can be dereferenced.
        if (!candidate) {
            candidate = *item.richText;
        }
        if (!candidate->isEmpty()) {
            return *candidate;
        }
    }
    if (stored) {
        if (const auto data = stored->richTextData()) {
            if (auto text = RichTextReader::plainTextFromRichText(*data)) {
                return *text;
            }
        }
    }
    // No source gave any text. The note's previous plain text is not consulted, so apply() sets an
    // empty text.
    return QString();
}

void NoteSyncStore::upsertCrafts(const QList<FetchUserCraftDTO> &items, Note *note) {
    for (const auto &item : items) {
        Craft *match = nullptr;
        // The list is read again for each item, so a craft appended for an earlier item can be
        // matched when its id occurs twice.
        for (Craft *craft : note->crafts().value_or(QList<Craft *>())) {
            if (craft->serverCraftId() == item.id) {
                match = craft;
                break;
            }
        }
        // A craft sent without a type is labelled "Unknown", also when it updates a craft that had
        // a type.
        const QString type = item.craftType ? item.craftType->name : QStringLiteral("Unknown");
        const std::optional<QDateTime> updated = dateOf(item.updatedAt);
        if (match) {
            match->setCraftType(type);
            match->setCraftText(item.text);
            if (updated) {
                match->setUpdatedAt(updated);
            }
            continue;
        }
        const std::optional<QDateTime> created = dateOf(item.createdAt);
        auto *craft = new Craft;
        craft->setId(QUuid::createUuid());
        craft->setServerCraftId(item.id);
        craft->setCraftType(type);
        craft->setCraftText(item.text);
        craft->setCreatedAt(created);
        craft->setUpdatedAt(updated);
        // The creation date may stay empty, but the timestamp falls back to the clock so that it
        // is always set.
        craft->setTimestamp(created.value_or(m_clock.now()));
        note->appendCraft(craft);
    }
}

void NoteSyncStore::upsertTasks(const QList<FetchNoteTaskDTO> &items, Note *note) {
    for (const auto &item : items) {
        const QString serverId = QString::number(item.id);
        NoteTask *match = nullptr;
        for (NoteTask *task : note->tasks().value_or(QList<NoteTask *>())) {
            if (task->serverTaskId() == serverId) {
                match = task;
                break;
            }
        }
        // `match` stays null for a new task while `task` points to it; the append at the end of
        // the loop tests `match`, so a matched task is not added twice.
        NoteTask *task = match;
        if (!task) {
            task = new NoteTask;
            task->setId(QUuid::createUuid());
            task->setServerTaskId(serverId);
            task->setTimestamp(dateOf(item.createdAt).value_or(m_clock.now()));
            // On a new task an absent or unreadable reminder simply means none. On a matched task,
            // an absent reminder leaves the stored one in place.
            task->setReminderTime(dateOf(item.reminderDateTime));
        } else if (item.reminderDateTime) {
            // A reminder in a form that does not read stays as it was.
            if (const auto reminder = dateOf(*item.reminderDateTime)) {
                task->setReminderTime(reminder);
            }
        }
        task->setTitle(item.title);
        task->setTaskDescription(item.description.value_or(QString()));
        // Unlike the reminder, a missing repeat rate does overwrite the stored value, with "None".
        task->setRepeatRate(item.repeatRate ? capitalized(*item.repeatRate) : QStringLiteral("None"));
        // Any status other than "completed", in whatever letter case, marks the task as open, even
        // if it was completed locally.
        task->setIsCompleted(item.status.compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0);
        if (!match) {
            note->appendTask(task);
        }
    }
}

void NoteSyncStore::upsertAttachments(const QList<FetchNoteAttachmentDTO> &items, Note *note,
                                      const QString &serverNoteId) {
    for (const auto &item : items) {
        // Read anew for each item so that a media id listed twice is found on its second
        // occurrence and adds one attachment.
        const auto attachments = note->attachments().value_or(QList<NoteAttachment *>());
        const bool known =
            std::any_of(attachments.begin(), attachments.end(),
                        [&](NoteAttachment *attachment) { return attachment->serverMediaId() == item.id; });
        if (known) {
            continue;
        }
        auto *attachment = new NoteAttachment;
        attachment->setId(QUuid::createUuid());
        attachment->setServerMediaId(item.id);
        attachment->setServerNoteId(serverNoteId);
        attachment->setFileName(item.fileName);
        attachment->setFileUrl(item.fileUrl);
        attachment->setMimeType(item.mimeType);
        attachment->setFileSize(item.fileSize);
        // The creation time is the moment of this sync as told by the clock, not a time taken from
        // the item.
        attachment->setCreatedAt(m_clock.now());
        note->appendAttachment(attachment);
    }
}
