#pragma once

#include "backend/NetworkServiceProtocol.h"
#include "backend/PreparedRequest.h"

class HttpTransport;
class ServiceRetryStatus;
class Sleeper;
class TokenProvider;
class TokenRefreshCoordinator;

// The one road to the backend: builds requests below the base URL with the
// client headers and the bearer token, sends them, maps the answer's status,
// renews an expired token once (433) and waits out an unavailable service
// (503) within the caller's budget. Main thread only.
//
// Status meanings: 2xx success; 433 token expired (renew, resend once; again:
// unauthorized); 401 unauthorized; other 4xx responseError with the body;
// 503 wait and retry; other 5xx serverError; anything else unknown.
class APIService : public NetworkServiceProtocol {
public:
    APIService(TokenProvider &tokens, HeaderProviding &headers, HttpTransport &transport,
               TokenRefreshCoordinator &refresher, Sleeper &sleeper, ServiceRetryStatus &retryStatus);

    // Over the shared token store, headers, refresh and network.
    static APIService &shared();

    QCoro::Task<HttpReply> requestRaw(QString path, QByteArray method, std::optional<QueryItems> query,
                                      RequestContext context, HeaderMap headers = {}) override;

    // A request for `path` below the base URL with `query`, the client headers
    // merged with `headers`, the bearer token and the 30 s time-out; no body.
    // Throws invalidURL when no URL results.
    PreparedRequest buildRequest(const QString &path, const QByteArray &method,
                                 const std::optional<QueryItems> &query, const HeaderMap &headers = {});
    // The URL of `path` below the base URL, with `query`.
    static QUrl endpointURL(const QString &path, const std::optional<QueryItems> &query);

    // "Authorization: Bearer <token>" when a token is stored (an empty one
    // included); otherwise the request keeps what it has.
    void addAuthorizationHeader(QNetworkRequest &request) const;

    // Sends a prepared request with the status mapping, the one-time renewal
    // and the waiting of every request. Returns the 2xx answer.
    QCoro::Task<HttpReply> send(PreparedRequest prepared, RequestContext context = {});

    static constexpr int requestTimeoutMs = 30000;

private:
    QCoro::Task<HttpReply> performRequest(PreparedRequest prepared, RequestContext context, bool isRetry);
    QCoro::Task<HttpReply> performRequestUnlogged(PreparedRequest prepared, RequestContext context,
                                                  bool isRetry);

    TokenProvider &m_tokens;
    HeaderProviding &m_headers;
    HttpTransport &m_transport;
    TokenRefreshCoordinator &m_refresher;
    Sleeper &m_sleeper;
    ServiceRetryStatus &m_retryStatus;
};
