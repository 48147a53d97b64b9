/*
 * Sends the token refresh request and sorts each answer into a new token, a wait or a final error.
 * refreshToken() hands requestRefresh() to the retry loop, which runs it again when it throws
 * ServiceUnavailable; other errors end the refresh. Each attempt reads the headers and the stored
 * token afresh, and the token it sent is compared with the store again before a new one is saved.
 */
#include "TokenRefreshService.h"

#include "backend/APIResponse.h"
#include "backend/AppConfig.h"
#include "backend/HeaderProvider.h"
#include "backend/HttpTransport.h"
#include "backend/RefreshTokenResponseData.h"
#include "backend/ServiceRetryLoop.h"
#include "backend/TokenStore.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

namespace {

// 433 (expired) to the refresh itself: the stored token can no longer be renewed.
bool isRefusal(int status) {
    return status == 400 || status == 401 || status == 403 || status == 433;
}

bool isTransient(int status) {
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

std::optional<QString> retryAfterHeader(const HttpReply &reply) {
    const std::optional<QByteArray> header = reply.header("Retry-After");
    // Without the header this is nullopt, and parseRetryAfter() still gets called with it.
    return header ? std::optional<QString>(QString::fromUtf8(*header)) : std::nullopt;
}

} // namespace

TokenRefreshService::TokenRefreshService(HttpTransport &transport, HeaderProviding &headers,
                                         TokenStore &tokens, Sleeper &sleeper,
                                         ServiceRetryStatus &retryStatus)
    : m_transport(transport), m_headers(headers), m_tokens(tokens), m_sleeper(sleeper),
      m_retryStatus(retryStatus) {}

TokenRefreshService &TokenRefreshService::shared() {
    static TokenRefreshService service(HttpTransport::shared(), HeaderProvider::shared(),
                                       TokenStore::shared(), SystemSleeper::shared(),
                                       ServiceRetryStatus::shared());
    return service;
}

QCoro::Task<QString> TokenRefreshService::refreshToken(RequestContext context) {
    // The lambda holds a bare this, so the service must outlive the task.
    auto attempts = performWithServiceRetry<QString>([this] { return requestRefresh(); }, context, m_sleeper,
                                                     m_retryStatus);
    co_return co_await std::move(attempts);
}

QCoro::Task<QString> TokenRefreshService::requestRefresh() {
    QUrl url = AppConfig::baseURL();
    QString path = url.path();
    // Joins with exactly one slash: a base path of "/api" or "/api/" gives "/api/auth/refresh", an
    // empty one "/auth/refresh".
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    url.setPath(path + QStringLiteral("auth/refresh"));

    PreparedRequest prepared{QNetworkRequest(url), QByteArrayLiteral("POST"), std::nullopt};
    prepared.request.setTransferTimeout(30000);
    const HeaderMap headers = m_headers.requestHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        prepared.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // Kept across the wait below, to tell whether the store still holds the token this answer
    // belongs to. Set after the general headers, it replaces an Authorization header among them.
    const std::optional<QString> sentToken = m_tokens.currentToken();
    if (sentToken) {
        prepared.request.setRawHeader("Authorization", "Bearer " + sentToken->toUtf8());
    }

    auto sending = m_transport.send(prepared);
    const HttpReply reply = co_await std::move(sending);

    const int status = reply.statusCode;
    if (status < 0) {
        throw APIError(APIError::Kind::unknown);
    }
    // Must come before isTransient(), which also covers 503 but would give the exception the
    // serverError kind.
    if (status == 503) {
        throw ServiceUnavailable(parseRetryAfter(retryAfterHeader(reply)));
    }
    if (isRefusal(status)) {
        throw APIError(APIError::Kind::unauthorized);
    }
    if (isTransient(status)) {
        // Waited out like a 503, but a refresh that never gets through is a server failure.
        throw ServiceUnavailable(parseRetryAfter(retryAfterHeader(reply)), APIError::Kind::serverError);
    }
    // Only 200 carries a token; a 204 or a 404 ends here as serverError, without another attempt.
    if (status != 200) {
        throw APIError(APIError::Kind::serverError);
    }

    const auto envelope = APIResponse<RefreshTokenResponseData>::fromJson(
        Json::parseValue(reply.body), &RefreshTokenResponseData::fromJson);
    // A 200 whose envelope reports no success or lacks data counts as a refusal, just like a 401.
    if (!envelope.success || !envelope.data) {
        throw APIError(APIError::Kind::unauthorized);
    }
    // Signed out, signed in or renewed elsewhere meanwhile: this token is no one's.
    if (m_tokens.currentToken() != sentToken) {
        throw CancelledError();
    }
    // Nothing suspends between the comparison and this save, so no other main-thread code can
    // change the token in between.
    m_tokens.saveToken(envelope.data->token);
    co_return envelope.data->token;
}
