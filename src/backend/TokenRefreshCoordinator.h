#pragma once

#include "backend/RequestContext.h"
#include "platform/async/SingleFlight.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// Lets any number of senders whose token expired share one refresh in flight.
// A sender whose stale token was already replaced gets the current token at
// once. The refresh runs with the budget of the caller that started it and is
// not stopped by any caller's cancel. Main thread only.
class TokenRefreshCoordinator {
public:
    using CurrentToken = std::function<std::optional<QString>()>;
    using Refresh = std::function<QCoro::Task<QString>(RequestContext)>;
    using Refused = std::function<void()>;

    TokenRefreshCoordinator(CurrentToken currentToken, Refresh refresh, Refused refused);

    // Over the shared token store and refresh service; a refused refresh posts
    // "TokenRefreshRefused".
    static TokenRefreshCoordinator &shared();

    // `staleToken` is the token the backend rejected (nullopt when the request
    // carried no bearer token). Returns the token to send instead; throws the
    // refresh's error unchanged.
    QCoro::Task<QString> refreshToken(std::optional<QString> staleToken, RequestContext context = {});

    bool isRefreshing() const { return m_running.isRunning(); }

private:
    QCoro::Task<QString> runRefresh(RequestContext context);

    CurrentToken m_currentToken;
    Refresh m_refresh;
    Refused m_refused;
    SingleFlight<QString> m_running;
};
