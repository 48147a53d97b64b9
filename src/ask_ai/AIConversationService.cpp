/*
 * Runs the chat operations as coroutines that await the repository, check what is still there, and
 * then write to the local store. The service, conversation or message can vanish during a
 * suspension, so LifetimeGuard, QPointer and the caller's cancel token are consulted before work
 * goes on. The list refresh and the message load share one paging rule, and an unusable answer
 * becomes an AIConversationError in one helper. Deletion reads a plain flag instead and raises
 * that error itself.
 */
#include "ask_ai/AIConversationService.h"

#include "ask_ai/AIConversationError.h"
#include "ask_ai/AIDatabaseServiceProtocol.h"
#include "ask_ai/AIRepository.h"
#include "backend/APIError.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/StoreContext.h"
#include "services/L10n.h"

#include <QPointer>

namespace {

// The object a step works on is still there: not destroyed, not deleted.
template <typename T> void checkPresent(const QPointer<T> &object) {
    // The QPointer is tested first because it turns null once the object is destroyed; the state
    // may be read only after that.
    if (!object || object->state() == StoreObject::State::Deleted ||
        object->state() == StoreObject::State::Removed) {
        throw CancelledError();
    }
}

// After each answer: the service is alive and its caller still wants the result.
void checkResumed(const LifetimeGuard &alive, const RequestContext &context) {
    // The service comes first: after a failed check here, no member may be touched.
    alive.check();
    context.cancel.throwIfCancelled();
}

// The result refers into `response`, so the caller must keep the response in a local for as long
// as it reads the payload.
template <typename Payload> const Payload &usablePayload(const APIResponse<Payload> &response) {
    if (!response.success || !response.data) {
        throw AIConversationError(response.message);
    }
    return *response.data;
}

// The page after `page`, or nullopt when the list ends there: at the page
// count of the first answer, or at a page that came back empty.
std::optional<qint64> nextPage(qint64 page, qint64 pageCount, bool pageWasEmpty) {
    // With a page count of 3, page 1 leads to 2 and page 3 ends the loop. A count of 0 ends it
    // after page 1, and an empty page ends it even when the count promises more.
    if (pageWasEmpty || page >= pageCount) {
        return std::nullopt;
    }
    return page + 1;
}

} // namespace

AIConversationService::AIConversationService(AIDatabaseServiceProtocol &store, AIConversationUpsert upsert,
                                             AIRepositoryProtocol *repository, QObject *parent)
    : AIConversationService(store, std::move(upsert), repository, SystemClock::shared(), parent) {}

// `m_repository` may point into `m_ownedRepository`, so the owning member has to stay declared
// before it in the class: members are initialised in declaration order. A repository passed in is
// not owned and must outlive its use here.
AIConversationService::AIConversationService(AIDatabaseServiceProtocol &store, AIConversationUpsert upsert,
                                             AIRepositoryProtocol *repository, const Clock &clock,
                                             QObject *parent)
    : QObject(parent), m_store(store), m_upsert(std::move(upsert)),
      m_ownedRepository(repository ? nullptr : std::make_unique<AIRepository>()),
      m_repository(repository ? repository : m_ownedRepository.get()), m_clock(clock) {}

// Defined here, where the store and model types are included, rather than inline in the header.
AIConversationService::~AIConversationService() = default;

QCoro::Task<void> AIConversationService::refreshConversations(RequestContext context) {
    LifetimeGuard alive(this);
    std::optional<qint64> page = 1;
    std::optional<qint64> pageCount;
    while (page) {
        auto fetching = m_repository->fetchConversations(*page, conversationPageLimit, context);
        const AIConversationsListResponse response = co_await std::move(fetching);
        checkResumed(alive, context);
        const AIConversationsDataWrapper &list = usablePayload(response);
        // The upsert saves item by item, so pages already taken over stay in the cache when a
        // later page fails.
        for (const AIConversationItem &item : list.data) {
            m_upsert(m_store.modelContext(), item);
        }
        // The count is fixed by the first answer; a total that changes during the loop does not
        // move its end.
        if (!pageCount) {
            pageCount = list.pagination.totalPages;
        }
        page = nextPage(*page, *pageCount, list.data.isEmpty());
    }
}

QCoro::Task<void> AIConversationService::loadMessages(AIConversation *conversation, RequestContext context) {
    LifetimeGuard alive(this);
    QPointer<AIConversation> target(conversation);
    checkPresent(target);
    const std::optional<qint64> serverId = target->serverId();
    if (!serverId) {
        co_return;
    }
    // Taken before the first request, so a message that reaches the backend while the pages are
    // loading is not older than the recorded time and the next load still asks for it.
    const QDateTime startedAt = m_clock.now();
    // Computed once before the loop, so all pages of this load use the same filter and their
    // numbers refer to the same selection. Without an earlier complete load it stays empty and the
    // whole conversation is requested.
    std::optional<QString> lastSyncDate;
    if (const auto syncedAt = target->messagesSyncedAt()) {
        lastSyncDate = Rfc3339::format(*syncedAt);
    }
    std::optional<qint64> page = 1;
    std::optional<qint64> pageCount;
    while (page) {
        auto fetching =
            m_repository->fetchConversation(*serverId, *page, messagePageLimit, lastSyncDate, context);
        const AIConversationDetailResponse response = co_await std::move(fetching);
        checkResumed(alive, context);
        checkPresent(target);
        const AIConversationDetailData &detail = usablePayload(response);
        // Pages are merged as they arrive. If a later one fails, these messages stay, and the
        // repeated load skips them by their server ids.
        m_store.mergeServerMessages(target, detail.messages);
        if (!pageCount) {
            pageCount = detail.pagination.totalPages;
        }
        page = nextPage(*page, *pageCount, detail.messages.isEmpty());
    }
    // Reached only after the last page. An error leaves the old time in place, so the next load
    // covers the same span again instead of missing the pages that were not read.
    target->setMessagesSyncedAt(startedAt);
    m_store.modelContext().save();
}

QCoro::Task<void> AIConversationService::send(AIMessage *message, AIConversation *conversation,
                                              RequestContext context) {
    LifetimeGuard alive(this);
    QPointer<AIMessage> question(message);
    QPointer<AIConversation> target(conversation);
    checkPresent(question);
    checkPresent(target);
    // Text and ids are copied before the suspension, so the request does not depend on the objects
    // while it runs. A conversation without a server id is sent without one; the answer then
    // supplies it.
    const AskAIRequest request{question->message(), target->noteId(), target->serverId()};
    try {
        auto asking = m_repository->ask(request, context);
        const AskAIResponse response = co_await std::move(asking);
        checkResumed(alive, context);
        checkPresent(question);
        checkPresent(target);
        const AskAIData &answer = usablePayload(response);
        target->setServerId(answer.conversationId);
        question->setStatus(QStringLiteral("sent"));
        // Saved before the answer is stored: the backend has accepted the question by now, and if
        // storing the answer fails, the handler below sees it as sent and leaves it so.
        m_store.modelContext().save();
        m_store.storeAnswer(target, answer.message);
    } catch (...) {
        // A question that did not get through is marked so the user can retry
        // it; one already sent stays sent. The message's own context is used:
        // the service may be gone by now.
        if (question && question->deliveryStatus() != AIMessage::DeliveryStatus::Sent &&
            question->state() != StoreObject::State::Removed) {
            question->setStatus(QStringLiteral("failed"));
            if (StoreContext *messageContext = question->context()) {
                try {
                    messageContext->save();
                } catch (const AppError &) {
                    // The failure being reported is the send's, not this save's.
                }
            }
        }
        // The original error goes on to the caller, cancellation included.
        throw;
    }
}

QCoro::Task<void> AIConversationService::deleteConversation(AIConversation *conversation,
                                                            RequestContext context) {
    LifetimeGuard alive(this);
    QPointer<AIConversation> target(conversation);
    checkPresent(target);
    const std::optional<qint64> serverId = target->serverId();
    // A conversation without a server id skips the backend and is removed locally at once.
    if (serverId) {
        bool deleted = false;
        try {
            auto deleting = m_repository->deleteConversation(*serverId, context);
            deleted = co_await std::move(deleting);
        } catch (const APIError &error) {
            // The backend no longer has it: the local copy would otherwise stay for ever.
            if (error.kind() != APIError::Kind::responseError || error.statusCode() != notFoundStatus) {
                throw;
            }
            // Counts as a success, but still passes the checks below, because the service or the
            // conversation may have gone during the wait.
            deleted = true;
        }
        checkResumed(alive, context);
        checkPresent(target);
        if (!deleted) {
            throw AIConversationError(
                L10n::text(QStringLiteral("mac.askAI.error.deleteFailed"),
                           QStringLiteral("The conversation couldn’t be deleted. Try again.")));
        }
    }
    // The local copy goes last, so a refused or failed request leaves the conversation in place.
    StoreContext &modelContext = m_store.modelContext();
    modelContext.remove(target);
    modelContext.save();
}
