/*
 * Defines a body that names the task to delete by its id alone, under the plain key "id".
 */
#pragma once

#include "library/wire/WireCodec.h"

// Body of DELETE "tasks".
#define CORVANE_DELETE_TASK_REQUEST_FIELDS(F) F(Required, qint64, id, "id")

struct DeleteTaskRequest {
    CORVANE_WIRE_RECORD(DeleteTaskRequest, CORVANE_DELETE_TASK_REQUEST_FIELDS)
};
