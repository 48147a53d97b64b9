/*
 * Builds the JSON of a task change, where required members are written even when empty or zero and
 * optional ones only when set.
 */
#pragma once

#include "library/wire/WireCodec.h"

// Body of PUT "tasks"; `noteId` is always sent.
#define CORVANE_UPDATE_TASK_REQUEST_FIELDS(F)                                                                \
    F(Required, qint64, id, "id")                                                                            \
    F(Required, QString, title, "title")                                                                     \
    F(Required, qint64, noteId, "noteId")                                                                    \
    F(Required, QString, description, "description")                                                         \
    F(Optional, QString, reminderDateTime, "reminderDateTime")                                               \
    F(Required, QString, repeatRate, "repeatRate")                                                           \
    F(Optional, QString, status, "status")

// A default-made request holds id 0 and noteId 0 and would send both, so they must be filled in
// first.
struct UpdateTaskRequest {
    CORVANE_WIRE_RECORD(UpdateTaskRequest, CORVANE_UPDATE_TASK_REQUEST_FIELDS)
};
