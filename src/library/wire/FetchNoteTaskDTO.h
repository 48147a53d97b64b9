/*
 * Describes one element of a FetchNoteDTO's `tasks`. It has no note id of its own: the note it
 * belongs to is the one that holds it, so code that takes tasks out of the list has to carry that
 * id along.
 */
#pragma once

#include "library/wire/WireCodec.h"

// A task of a note of a library page.
#define CORVANE_FETCH_NOTE_TASK_DTO_FIELDS(F)                                                                \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, title, "title")                                                                     \
    F(Optional, QString, description, "description")                                                         \
    F(Optional, QString, reminderDateTime, "reminderDateTime")                                               \
    F(Required, QString, status, "status")                                                                   \
    F(Optional, QString, repeatRate, "repeatRate")                                                           \
    F(Required, QString, createdAt, "createdAt")                                                             \
    F(Required, QString, updatedAt, "updatedAt")

// Title, status and both dates are required here but optional in CreateTaskDTO, so an answer to a
// task change can't be read as this record in every case.
struct FetchNoteTaskDTO {
    CORVANE_WIRE_RECORD(FetchNoteTaskDTO, CORVANE_FETCH_NOTE_TASK_DTO_FIELDS)
};
