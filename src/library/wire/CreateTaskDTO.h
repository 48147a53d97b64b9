/*
 * Holds what comes back after a task is changed, built by the record macro from a single field
 * list. One shape serves three kinds of answer, so it asks for no more than the task's id and
 * leaves the other eight members optional.
 */
#pragma once

#include "library/wire/WireCodec.h"

// A task as the backend answers a create, an update or a delete.
#define CORVANE_CREATE_TASK_DTO_FIELDS(F)                                                                    \
    F(Required, qint64, id, "id")                                                                            \
    F(Optional, qint64, noteId, "noteId")                                                                    \
    F(Optional, QString, title, "title")                                                                     \
    F(Optional, QString, description, "description")                                                         \
    F(Optional, QString, reminderDateTime, "reminderDateTime")                                               \
    F(Optional, QString, repeatRate, "repeatRate")                                                           \
    F(Optional, QString, status, "status")                                                                   \
    F(Optional, QString, createdAt, "createdAt")                                                             \
    F(Optional, QString, updatedAt, "updatedAt")

// A delete answer that carries just an id still fits, so test a member before using it. That holds
// even for `noteId` and `title`, which CreateTaskRequest requires when the task is sent. Making
// one of them required would turn down the shorter answers.
struct CreateTaskDTO {
    CORVANE_WIRE_RECORD(CreateTaskDTO, CORVANE_CREATE_TASK_DTO_FIELDS)
};
