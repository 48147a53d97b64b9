/*
 * Defines the stored entity from the header's field list, tying `note` to the note's `tasks` and
 * indexing `timestamp`.
 */
#include "library/NoteTask.h"

#include "library/Note.h"

CORVANE_STORE_DEFINE_ENTITY(NoteTask, "NoteTask", CORVANE_NOTE_TASK_FIELDS,
                            .toOne("note", &Note::entityDescriptor, QStringLiteral("tasks"))
                                .index({QStringLiteral("timestamp")}))
CORVANE_STORE_DEFINE_TO_ONE(NoteTask, Note, note, setNote)
