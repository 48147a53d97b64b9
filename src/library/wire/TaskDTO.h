/*
 * Reads and writes a task whose members are all optional, so a partial object such as {"id": 7}
 * still parses and toJson gives back just that one key.
 */
#pragma once

#include "library/wire/WireCodec.h"

// A note's task, as the note details carry it.
#define CORVANE_TASK_DTO_FIELDS(F)                                                                           \
    F(Optional, qint64, id, "id")                                                                            \
    F(Optional, QString, title, "title")                                                                     \
    F(Optional, QString, description, "description")                                                         \
    F(Optional, QString, reminderDateTime, "reminderDateTime")                                               \
    F(Optional, QString, status, "status")                                                                   \
    F(Optional, QString, repeatRate, "repeatRate")                                                           \
    F(Optional, QString, createdAt, "createdAt")                                                             \
    F(Optional, QString, updatedAt, "updatedAt")

// The reminder, status, repeat rate and dates stay plain text; a number under one of these keys
// throws JsonError instead of being converted.
struct TaskDTO {
    CORVANE_WIRE_RECORD(TaskDTO, CORVANE_TASK_DTO_FIELDS)
};
