#pragma once

#include "library/RepositoryFinisher.h"
#include "library/TaskRepositoryProtocol.h"

class Clock;
class Defaults;
class NetworkServiceProtocol;

// TaskRepositoryProtocol over the backend client. A change the backend
// accepted stamps "last_sync_date" (see RepositoryFinisher). Main thread only;
// holds no state of its own.
class TaskRepository : public TaskRepositoryProtocol {
public:
    // Over the shared backend client, the standard defaults and the system clock.
    TaskRepository();
    TaskRepository(NetworkServiceProtocol &apiService, Defaults &defaults, Clock &clock);

    // A refusal, or an acceptance without the task, is decodingError.
    QCoro::Task<CreateTaskDTO> createTask(CreateTaskRequest request, RequestContext context = {}) override;
    QCoro::Task<CreateTaskDTO> updateTask(UpdateTaskRequest request, RequestContext context = {}) override;
    // A refusal is serverError (no stamp); the answer's data is not used.
    QCoro::Task<void> deleteTask(DeleteTaskRequest request, RequestContext context = {}) override;

private:
    NetworkServiceProtocol &m_apiService;
    RepositoryFinisher m_finisher;
};
