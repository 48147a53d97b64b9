/*
 * Defines the attachment entity, whose `note` link is the inverse of Note's cascading
 * `attachments`.
 */
#include "library/NoteAttachment.h"

#include "library/Note.h"

CORVANE_STORE_DEFINE_ENTITY(NoteAttachment, "NoteAttachment", CORVANE_NOTE_ATTACHMENT_FIELDS,
                            .toOne("note", &Note::entityDescriptor, QStringLiteral("attachments")))
CORVANE_STORE_DEFINE_TO_ONE(NoteAttachment, Note, note, setNote)
