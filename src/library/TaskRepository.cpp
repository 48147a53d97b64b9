/*
 * Sends task changes to the single path "tasks", where the HTTP method alone tells creating,
 * updating and deleting apart. Each answer goes to a copied RepositoryFinisher: recordOf returns
 * the task for a create or update, confirm only checks a delete.
 */
#include "library/TaskRepository.h"

#include "backend/APIService.h"
#include "library/RecordSending.h"
#include "platform/async/Clock.h"
#include "platform/defaults/JsonFileDefaults.h"

// Each operation copies what it needs after the answer before it suspends,
// so a repository released meanwhile is never touched again.

TaskRepository::TaskRepository()
    : TaskRepository(APIService::shared(), JsonFileDefaults::standard(), SystemClock::shared()) {}

TaskRepository::TaskRepository(NetworkServiceProtocol &apiService, Defaults &defaults, Clock &clock)
    : m_apiService(apiService), m_finisher(defaults, clock) {}

QCoro::Task<CreateTaskDTO> TaskRepository::createTask(CreateTaskRequest request, RequestContext context) {
    RepositoryFinisher finisher = m_finisher;
    auto sending = sendRecord<CreateTaskDTO>(m_apiService, QStringLiteral("tasks"), "POST", request, context);
    const APIResponse<CreateTaskDTO> response = co_await std::move(sending);
    co_return finisher.recordOf(response);
}

QCoro::Task<CreateTaskDTO> TaskRepository::updateTask(UpdateTaskRequest request, RequestContext context) {
    RepositoryFinisher finisher = m_finisher;
    auto sending = sendRecord<CreateTaskDTO>(m_apiService, QStringLiteral("tasks"), "PUT", request, context);
    // A failure while sending is thrown from here, so the finisher is not reached and the previous
    // stamp stays.
    const APIResponse<CreateTaskDTO> response = co_await std::move(sending);
    co_return finisher.recordOf(response);
}

QCoro::Task<void> TaskRepository::deleteTask(DeleteTaskRequest request, RequestContext context) {
    RepositoryFinisher finisher = m_finisher;
    auto sending =
        sendRecord<CreateTaskDTO>(m_apiService, QStringLiteral("tasks"), "DELETE", request, context);
    const APIResponse<CreateTaskDTO> response = co_await std::move(sending);
    // The envelope is typed for a task only so that it can be decoded; a success with empty `data`
    // still completes the delete and writes the stamp.
    finisher.confirm(response);
}
