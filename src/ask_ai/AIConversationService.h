#pragma once

#include "ask_ai/AIConversationUpsert.h"
#include "ask_ai/AIRepositoryProtocol.h"

#include <QObject>
#include <memory>

class AIConversation;
class AIMessage;
class Clock;
class AIDatabaseServiceProtocol;

// Runs the chat's backend operations and keeps the local cache in step with
// their answers. Main thread only; keeps no state between calls and does not
// guard against overlapping calls (its owner does).
//
// Failures: a refusal (success false, or no payload where one is read) is
// AIConversationError with the backend's message; the backend client's
// and the store's errors pass unchanged. Page loops read the page count of
// the first answer and also stop at an empty page; every operation stops
// with CancelledError once the service, the conversation or the message it
// works on is gone, or the caller's context is cancelled.
class AIConversationService : public QObject {
    Q_OBJECT
public:
    // Without a repository the service makes one over the shared backend client.
    AIConversationService(AIDatabaseServiceProtocol &store, AIConversationUpsert upsert,
                          AIRepositoryProtocol *repository = nullptr, QObject *parent = nullptr);
    AIConversationService(AIDatabaseServiceProtocol &store, AIConversationUpsert upsert,
                          AIRepositoryProtocol *repository, const Clock &clock, QObject *parent = nullptr);
    ~AIConversationService() override;

    AIDatabaseServiceProtocol &store() const { return m_store; }
    AIRepositoryProtocol &repository() const { return *m_repository; }

    // Pulls every page of the conversation list (50 a page) into the cache.
    // Local conversations the list lacks stay as they are.
    QCoro::Task<void> refreshConversations(RequestContext context = {});
    // Pulls the conversation's messages (100 a page) that are new since its
    // last complete load, then records the time this load started. A
    // conversation never sent makes no request.
    QCoro::Task<void> loadMessages(AIConversation *conversation, RequestContext context = {});
    // Asks `message` (stored already, "sending") in `conversation`. On success
    // the conversation takes the server's id, the question becomes "sent" and
    // the answer is stored; on failure a question not yet sent becomes "failed".
    QCoro::Task<void> send(AIMessage *message, AIConversation *conversation, RequestContext context = {});
    // Deletes the conversation on the backend, then here. One the backend no
    // longer has (404) is deleted here as well; a refusal keeps it.
    QCoro::Task<void> deleteConversation(AIConversation *conversation, RequestContext context = {});

    static constexpr qint64 conversationPageLimit = 50;
    static constexpr qint64 messagePageLimit = 100;
    static constexpr qint64 notFoundStatus = 404;

private:
    AIDatabaseServiceProtocol &m_store;
    AIConversationUpsert m_upsert;
    std::unique_ptr<AIRepositoryProtocol> m_ownedRepository;
    AIRepositoryProtocol *m_repository;
    const Clock &m_clock;
};
