#pragma once

#include "backend/RequestContext.h"
#include "library/wire/CreateTaskDTO.h"
#include "library/wire/CreateTaskRequest.h"
#include "library/wire/DeleteTaskRequest.h"
#include "library/wire/UpdateTaskRequest.h"

#include <QCoroTask>

// Creating, updating and deleting a note's tasks on the backend. Every
// operation fails with the backend client's errors.
class TaskRepositoryProtocol {
public:
    virtual ~TaskRepositoryProtocol() = default;

    // POST "tasks"; the created task with its backend id.
    virtual QCoro::Task<CreateTaskDTO> createTask(CreateTaskRequest request, RequestContext context = {}) = 0;
    // PUT "tasks"; the task as the backend now holds it.
    virtual QCoro::Task<CreateTaskDTO> updateTask(UpdateTaskRequest request, RequestContext context = {}) = 0;
    // DELETE "tasks". A refusal (`success` false) is serverError, so the
    // caller keeps the task it would otherwise drop.
    virtual QCoro::Task<void> deleteTask(DeleteTaskRequest request, RequestContext context = {}) = 0;
};
