/*
 * Defines the body that creates a task for a note, with the field list as the one place where
 * members and their JSON keys are tied together. The reminder may be left out, while the other
 * four members must be given.
 */
#pragma once

#include "library/wire/WireCodec.h"

// Body of POST "tasks". `reminderDateTime` is an ISO 8601 date-time text.
#define CORVANE_CREATE_TASK_REQUEST_FIELDS(F)                                                                \
    F(Required, QString, title, "title")                                                                     \
    F(Required, qint64, noteId, "noteId")                                                                    \
    F(Required, QString, description, "description")                                                         \
    F(Optional, QString, reminderDateTime, "reminderDateTime")                                               \
    F(Required, QString, repeatRate, "repeatRate")

// A task without a reminder still needs a `repeatRate`, and `description` is required as well,
// though both are optional in the answer, CreateTaskDTO.
struct CreateTaskRequest {
    CORVANE_WIRE_RECORD(CreateTaskRequest, CORVANE_CREATE_TASK_REQUEST_FIELDS)
};
