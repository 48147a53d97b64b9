// A note's attachments, the tags and craft deletion of HomeViewModel.

#include "home/HomeViewModel.h"

#include "backend/TagRepositoryProtocol.h"
#include "home/HomeDataError.h"
#include "home/RecordIDs.h"
#include "home/UsableServerID.h"
#include "library/Craft.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/NoteDetailsRepositoryProtocol.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/AppError.h"
#include "study/CraftRepositoryProtocol.h"

#include <QCollator>
#include <algorithm>

// Attachment changes and craft deletion run as work inside performMutation, while tag creation
// calls its repository without that guard. The guarded methods wrap their raw pointers in QPointer
// and hand a perform method to the guard; it asks the backend first, and only an accepted request
// leads to the local change and the save. Both attachment paths meet in sendAttachmentList, which
// sends the whole note with the resulting media ids. A request can outlast the model or the
// record, so LifetimeGuard and the QPointers are tested again after it, before either is used.
QCoro::Task<void> HomeViewModel::sendAttachmentList(Note *target,
                                                    std::optional<QList<NoteAttachment *>> list) {
    QPointer<Note> note(target);
    const auto serverID = note ? UsableServerID::parse(note->serverNoteId()) : std::nullopt;
    // A null note ends here too, since it yields no server id.
    if (!serverID) {
        throw HomeDataError(HomeDataError::Kind::unsynced);
    }
    // Absent and empty differ: an absent list stands for the note's own attachments, while an
    // empty one is sent as it is, which is how removing the last attachment reaches the backend.
    const QList<NoteAttachment *> sending =
        list ? *list : note->attachments().value_or(QList<NoteAttachment *>());
    QList<qint64> mediaIDs;
    for (const NoteAttachment *attachment : sending) {
        // Attachments without a media id are left out of the request but not out of the caller's
        // list: ids 7, none, 9 go out as 7, 9.
        if (attachment && attachment->serverMediaId()) {
            mediaIDs.append(*attachment->serverMediaId());
        }
    }
    UpdateNoteRequest request;
    request.noteId = *serverID;
    request.title = note->title();
    request.text = note->text();
    request.tagId = note->tagId();
    request.isPinned = note->isPinned();
    request.isLocked = note->isLocked().value_or(false);
    request.mediaFileIds = mediaIDs;

    LifetimeGuard alive(this);
    auto updating = m_detailsRepository->updateNote(request);
    const NoteDTO answer = co_await std::move(updating);
    alive.check();
    if (!note) {
        throw CancelledError();
    }
    // These fields stay unsaved here, so the caller stores them in the same save as its change to
    // the attachments.
    note->setTitle(answer.title);
    note->setText(answer.text);
    note->setLastEdited(m_clock->now());
}

QCoro::Task<bool> HomeViewModel::addAttachment(Note *target, NoteAttachment *added) {
    QPointer<Note> note(target);
    QPointer<NoteAttachment> attachment(added);
    // A closed note changes nothing, and says so.
    if (!note || !attachment || !isOpen(note)) {
        co_return false;
    }
    // The lambda only passes its QPointers by value into the member coroutine, so the suspended
    // work does not depend on the lambda's captures.
    auto guarded =
        performMutation([this, note, attachment]() { return performAttachmentAdd(note, attachment); });
    const bool done = co_await std::move(guarded);
    co_return done;
}

QCoro::Task<void> HomeViewModel::performAttachmentAdd(QPointer<Note> note,
                                                      QPointer<NoteAttachment> attachment) {
    // Throwing, rather than returning, keeps the guard from counting an action that did nothing as
    // a success.
    if (!note || !attachment) {
        throw CancelledError();
    }
    // The record joins the library only once the backend has taken the new
    // list: linked earlier, any other save of the shared context during the
    // request (a details load, say) would store an attachment the backend
    // may still refuse, beyond the reach of this action's rollback.
    QList<NoteAttachment *> withAdded = note->attachments().value_or(QList<NoteAttachment *>());
    withAdded.append(attachment);
    LifetimeGuard alive(this);
    auto sending = sendAttachmentList(note, withAdded);
    co_await std::move(sending);
    alive.check();
    if (!note || !attachment) {
        throw CancelledError();
    }
    note->appendAttachment(attachment);
    m_library.save();
}

QCoro::Task<bool> HomeViewModel::deleteAttachment(Note *target, NoteAttachment *removed) {
    QPointer<Note> note(target);
    QPointer<NoteAttachment> attachment(removed);
    if (!note || !attachment || !isOpen(note)) {
        co_return false;
    }
    auto guarded =
        performMutation([this, note, attachment]() { return performAttachmentDeletion(note, attachment); });
    const bool done = co_await std::move(guarded);
    co_return done;
}

QCoro::Task<void> HomeViewModel::performAttachmentDeletion(QPointer<Note> note,
                                                           QPointer<NoteAttachment> attachment) {
    if (!note || !attachment) {
        throw CancelledError();
    }
    // The list is worked out once, before the request, and used again after it, so the note keeps
    // just what was sent: removing B from A, B, C sends and stores A, C.
    const QList<NoteAttachment *> remaining =
        RecordIDs::without(note->attachments().value_or(QList<NoteAttachment *>()), attachment->id());
    LifetimeGuard alive(this);
    auto sending = sendAttachmentList(note, remaining);
    co_await std::move(sending);
    alive.check();
    if (!note || !attachment) {
        throw CancelledError();
    }
    // The note lets go of the record before the library deletes it, so its list does not hold a
    // deleted attachment.
    note->setAttachments(remaining);
    m_library.deleteAttachment(attachment);
    m_library.save();
}

QCoro::Task<std::optional<TagItem>> HomeViewModel::createTag(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    LifetimeGuard alive(this);
    std::optional<TagItem> created;
    try {
        auto creating = m_tagRepository->createTag(trimmed, newTagColor);
        created = co_await std::move(creating);
    } catch (...) {
        // Publishing a message touches the model, so a failure that arrives after its end is
        // dropped.
        if (alive) {
            messageForError(std::current_exception(), false);
        }
        co_return std::nullopt;
    }
    if (!alive) {
        co_return std::nullopt;
    }
    // Read after the request, so tags that changed in the meantime are kept.
    QList<TagItem> tags = m_tags;
    tags.append(*created);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorts the whole list: Music added to Ideas, Work lands between them. The sort is stable, so
    // a new tag whose name compares equal to an older one follows it.
    std::stable_sort(tags.begin(), tags.end(), [&collator](const TagItem &left, const TagItem &right) {
        return collator.compare(left.name, right.name) < 0;
    });
    setTags(tags);
    co_return created;
}

QCoro::Task<bool> HomeViewModel::deleteCraft(Craft *target) {
    QPointer<Craft> craft(target);
    auto guarded = performMutation([this, craft]() { return performCraftDeletion(craft); });
    const bool done = co_await std::move(guarded);
    co_return done;
}

// A null craft passes through the guard and is caught here, which makes deleteCraft answer false.
QCoro::Task<void> HomeViewModel::performCraftDeletion(QPointer<Craft> craft) {
    if (!craft) {
        throw CancelledError();
    }
    const auto serverID = craft->serverCraftId();
    // A craft without a server id is refused before any local change.
    if (!serverID) {
        throw HomeDataError(HomeDataError::Kind::unsynced);
    }
    const QUuid id = craft->id();
    LifetimeGuard alive(this);
    auto deleting = m_craftRepository->deleteCraft(*serverID);
    co_await std::move(deleting);
    alive.check();
    if (!craft) {
        throw CancelledError();
    }
    // An absent craft list stays absent instead of turning into an empty one.
    if (Note *note = craft->note(); note && note->crafts()) {
        note->setCrafts(RecordIDs::without(*note->crafts(), id));
    }
    m_library.deleteCraft(craft);
    m_library.save();
}
