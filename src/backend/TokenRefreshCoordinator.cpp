/*
 * Replaces a rejected bearer token, starting a refresh only when the current token gives no better
 * answer. refreshToken first compares the caller's token with the current one, then starts or
 * joins the run held by the single-flight member. runRefresh is the body of that run and reports a
 * refusal before the error goes on to the senders.
 */
#include "TokenRefreshCoordinator.h"

#include "backend/APIError.h"
#include "backend/TokenRefreshService.h"
#include "backend/TokenStore.h"
#include "platform/core/AppNotices.h"

TokenRefreshCoordinator::TokenRefreshCoordinator(CurrentToken currentToken, Refresh refresh, Refused refused)
    : m_currentToken(std::move(currentToken)), m_refresh(std::move(refresh)), m_refused(std::move(refused)) {}

TokenRefreshCoordinator &TokenRefreshCoordinator::shared() {
    static TokenRefreshCoordinator coordinator(
        [] { return TokenStore::shared().currentToken(); },
        [](RequestContext context) { return TokenRefreshService::shared().refreshToken(std::move(context)); },
        [] { AppNotices::instance().post(AppNotices::TokenRefreshRefused); });
    return coordinator;
}

QCoro::Task<QString> TokenRefreshCoordinator::refreshToken(std::optional<QString> staleToken,
                                                           RequestContext context) {
    if (staleToken) {
        const std::optional<QString> current = m_currentToken();
        // If two requests were rejected with token A and B has since been stored, the later caller
        // gets B without another refresh. With no current token, or still A, it goes on to
        // refresh.
        if (current && *current != *staleToken) {
            co_return *current;
        }
    }
    // The refresh keeps the starter's budget but none of its callers' cancels.
    const RequestContext refreshContext{context.budget, CancelToken()};
    // The callable keeps `this`, so the coordinator must outlive a running refresh.
    auto joining = m_running.run([this, refreshContext] { return runRefresh(refreshContext); });
    co_return co_await std::move(joining);
}

QCoro::Task<QString> TokenRefreshCoordinator::runRefresh(RequestContext context) {
    auto refreshing = m_refresh(context);
    try {
        co_return co_await std::move(refreshing);
    } catch (const APIError &error) {
        // Sitting inside the shared run, this reports once per refresh, not once per waiting
        // sender. Other failures, such as a lost connection, are passed on without a report.
        if (error.kind() == APIError::Kind::unauthorized) {
            m_refused();
        }
        throw;
    }
}
