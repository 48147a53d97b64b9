#pragma once

#include "backend/RequestContext.h"

#include <QCoroTask>
#include <QString>

class HeaderProviding;
class HttpTransport;
class ServiceRetryStatus;
class Sleeper;
class TokenStore;

// Renews the bearer token with POST "auth/refresh" (authorised by the stored,
// expired token), waiting out an unavailable service like every request, and
// stores the new token. Main thread only.
//
// Only 400, 401, 403 and 433 mean the backend refuses the refresh (unauthorized);
// 408, 429 and 5xx are waited out within the budget and end as serverError.
class TokenRefreshService {
public:
    TokenRefreshService(HttpTransport &transport, HeaderProviding &headers, TokenStore &tokens,
                        Sleeper &sleeper, ServiceRetryStatus &retryStatus);

    static TokenRefreshService &shared();

    // Returns the new token, already stored. Throws APIError, NetworkError,
    // JsonError (an answer that does not decode) or CancelledError (the stored
    // token changed while the refresh was on its way; nothing is stored).
    QCoro::Task<QString> refreshToken(RequestContext context = {});
    // One refresh request; throws ServiceUnavailable for answers worth waiting out.
    QCoro::Task<QString> requestRefresh();

private:
    HttpTransport &m_transport;
    HeaderProviding &m_headers;
    TokenStore &m_tokens;
    Sleeper &m_sleeper;
    ServiceRetryStatus &m_retryStatus;
};
