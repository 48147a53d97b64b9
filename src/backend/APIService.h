#pragma once

#include "backend/APIResponse.h"
#include "backend/DictationSends.h"
#include "backend/HttpTransport.h"
#include "backend/MultipartFormDataBuilder.h"
#include "backend/NetworkServiceProtocol.h"
#include "backend/PreparedRequest.h"
#include "platform/async/SharedRuns.h"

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
//
// Identical GETs (same address, headers, token and waiting budget) asked
// while one of them is on its way share that request and its answer: several
// parts of the app refresh the same resources at once (an activation asks for
// the profile and the changed notes from three places). A caller that cancels
// leaves alone; the request ends only when every caller left. Any other
// method sent meanwhile closes the running GETs to newcomers, so a read asked
// after a change never takes an answer from before it.
class APIService : public NetworkServiceProtocol {
public:
    APIService(TokenProvider &tokens, HeaderProviding &headers, HttpTransport &transport,
               TokenRefreshCoordinator &refresher, Sleeper &sleeper, ServiceRetryStatus &retryStatus);

    // Over the shared token store, headers, refresh and network.
    static APIService &shared();

    QCoro::Task<HttpReply> requestRaw(QString path, QByteArray method, std::optional<QueryItems> query,
                                      RequestContext context, HeaderMap headers = {}) override;
    QCoro::Task<HttpReply> sendRaw(QString path, QByteArray method, QJsonObject body, RequestContext context,
                                   HeaderMap headers = {},
                                   std::optional<QueryItems> query = std::nullopt) override;
    using NetworkServiceProtocol::send;

    // A request for `path` below the base URL with `query`, "Content-Type"
    // `contentType` when given, the client headers merged with `headers` (they
    // may replace it), the bearer token and the 30 s time-out; no body.
    // Throws invalidURL when no URL results.
    PreparedRequest buildRequest(const QString &path, const QByteArray &method,
                                 const std::optional<QueryItems> &query, const HeaderMap &headers = {},
                                 const QByteArray &contentType = {});
    // Compact JSON with "/" escaped; serializationError for a number that is not finite.
    static QByteArray encodeJsonBody(const QJsonObject &body);
    // The URL of `path` below the base URL, with `query`.
    static QUrl endpointURL(const QString &path, const std::optional<QueryItems> &query);

    // "Authorization: Bearer <token>" when a token is stored (an empty one
    // included); otherwise the request keeps what it has.
    void addAuthorizationHeader(QNetworkRequest &request) const;

    // Sends a prepared request with the status mapping, the one-time renewal
    // and the waiting of every request. Returns the 2xx answer.
    QCoro::Task<HttpReply> send(PreparedRequest prepared, RequestContext context = {});

    // POSTs the finished form of `builder` to `path` and decodes the answer
    // envelope with `decodeData`. Each attempt is built anew (fresh client
    // headers, "x-request-id" and stored token, 300 s time-out) and sends the
    // same body bytes; 433 renews the token once per attempt, 503 is waited
    // out within context.budget, other statuses map as for every request.
    // `onProgress` follows each attempt's body from the start. Writes no log
    // line, not even for an undecodable answer.
    template <typename T>
    QCoro::Task<APIResponse<T>> uploadMultipart(QString path, MultipartFormDataBuilder builder,
                                                Decoder<T> decodeData, UploadProgress onProgress,
                                                RequestContext context = {}) {
        auto uploading = uploadMultipartRaw(path, std::move(builder), onProgress, context);
        const HttpReply reply = co_await std::move(uploading);
        co_return decodeResponseBody<APIResponse<T>>(reply.body, APIResponse<T>::decoder(decodeData),
                                                     DecodingLog::silent);
    }
    // uploadMultipart up to the 2xx answer, undecoded.
    QCoro::Task<HttpReply> uploadMultipartRaw(QString path, MultipartFormDataBuilder builder,
                                              UploadProgress onProgress, RequestContext context = {});

    // Sends `request` exactly as prepared and returns any HTTP answer: no
    // header added, no status mapped, no renewal, no waiting, no log line.
    QCoro::Task<HttpReply> dataForRequest(PreparedRequest request, CancelToken cancel = {});

    // The sends of the dictation client, for requests it prepared itself
    // ("Authorization" and "x-request-id" included). Only 433 has a meaning:
    // the token is renewed through `refreshToken` (given the request's bearer
    // token, exact "Bearer " prefix, else nullopt) and a copy with the new
    // token and a new "x-request-id" is sent once; its answer is returned
    // whatever it is. Every other answer comes back raw. Before the first send
    // and after every suspension: CancelledError when `cancel` fired, then
    // `check` (the dictation client's account test); an answer received
    // before a failed check is dropped. Nothing is logged.
    static QCoro::Task<HttpReply> sendWithTokenRefresh(PreparedRequest request, DictationSends::Send send,
                                                       DictationSends::RefreshToken refreshToken,
                                                       DictationSends::Check check, CancelToken cancel = {});
    // sendWithTokenRefresh, with 503 waited out within context.budget as for
    // every request (each attempt starts again from `request`) on `sleeper`.
    static QCoro::Task<HttpReply> sendWithServiceRetry(PreparedRequest request, DictationSends::Send send,
                                                       DictationSends::RefreshToken refreshToken,
                                                       DictationSends::Check check, RequestContext context,
                                                       Sleeper &sleeper, ServiceRetryStatus &retryStatus);
    // The same on this client's sleeper and status.
    QCoro::Task<HttpReply> sendWithServiceRetry(PreparedRequest request, DictationSends::Send send,
                                                DictationSends::RefreshToken refreshToken,
                                                DictationSends::Check check, RequestContext context);

    static constexpr int requestTimeoutMs = 30000;
    static constexpr int uploadTimeoutMs = 300000;

private:
    QCoro::Task<HttpReply> performRequest(PreparedRequest prepared, RequestContext context, bool isRetry);
    // What makes two GETs the same request: the address, every header but the
    // request id, the time-out and the waiting budget.
    static QByteArray sharingKey(const PreparedRequest &prepared, const std::optional<double> &budget);
    // One attempt: send, map the status, renew once on 433. With `logged`
    // false (uploads) the resend writes no log line either.
    QCoro::Task<HttpReply> performRequestUnlogged(PreparedRequest prepared, RequestContext context,
                                                  bool isRetry, UploadProgress onProgress = {},
                                                  bool logged = true);
    QCoro::Task<HttpReply> performUpload(QString path, QByteArray body, QByteArray contentType,
                                         UploadProgress onProgress, RequestContext context);
    static QCoro::Task<HttpReply> sendOnceRetryable(PreparedRequest request, DictationSends::Send send,
                                                    DictationSends::RefreshToken refreshToken,
                                                    DictationSends::Check check, CancelToken cancel);

    TokenProvider &m_tokens;
    HeaderProviding &m_headers;
    HttpTransport &m_transport;
    TokenRefreshCoordinator &m_refresher;
    Sleeper &m_sleeper;
    ServiceRetryStatus &m_retryStatus;
    SharedRuns<HttpReply> m_gets;
};
