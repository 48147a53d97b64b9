/*
 * Builds and sends the backend's HTTP requests and turns the answers into replies or errors.
 * requestRaw() and sendRaw() go through send(), which runs performRequest() inside the service
 * retry loop; uploads run their own attempts in the same kind of loop. Status 433 leads to one
 * token renewal and one resend within an attempt, and 503 becomes ServiceUnavailable for the loop.
 * Equal GETs can share one send through m_gets, while other methods and uploads detach those
 * first. The dictation sends work with callbacks and hand most statuses back as replies.
 */
#include "APIService.h"

#include "backend/APIError.h"
#include "backend/AppConfig.h"
#include "backend/DefaultTokenProvider.h"
#include "backend/HeaderProvider.h"
#include "backend/HttpTransport.h"
#include "backend/ServiceRetryLoop.h"
#include "backend/TokenRefreshCoordinator.h"
#include "platform/async/Sleeper.h"
#include "platform/core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace {

// The trailing space belongs to the prefix: staleToken() cuts off exactly what the sending code
// puts in front of the token.
const QByteArray bearerPrefix = QByteArrayLiteral("Bearer ");

// Reads the token this request was sent with, which may no longer be the current one. "Bearer abc"
// gives "abc"; a missing header or another scheme gives nullopt.
std::optional<QString> staleToken(const QNetworkRequest &request) {
    if (!request.hasRawHeader("Authorization")) {
        return std::nullopt;
    }
    const QByteArray value = request.rawHeader("Authorization");
    if (!value.startsWith(bearerPrefix)) {
        return std::nullopt;
    }
    return QString::fromUtf8(value.mid(bearerPrefix.size()));
}

// Meant for answers that are neither 2xx nor 433, which the caller handles itself. The single
// codes 401 and 503 are tested before their ranges, which would otherwise take them. A 404 becomes
// a responseError with its body, and a 304 ends as unknown.
[[noreturn]] void throwForStatus(const HttpReply &reply) {
    const int status = reply.statusCode;
    if (status == 401) {
        throw APIError(APIError::Kind::unauthorized);
    }
    if (status >= 400 && status <= 499) {
        throw APIError::responseError(status, reply.body);
    }
    if (status == 503) {
        const std::optional<QByteArray> header = reply.header("Retry-After");
        // Not an APIError, so that the retry loop can tell this case apart and use the wait the
        // server asked for. Without the header, parseRetryAfter() gets nullopt.
        throw ServiceUnavailable(
            parseRetryAfter(header ? std::optional<QString>(QString::fromUtf8(*header)) : std::nullopt));
    }
    if (status >= 500 && status <= 599) {
        throw APIError(APIError::Kind::serverError);
    }
    throw APIError(APIError::Kind::unknown);
}

// Walks objects and arrays to any depth. Empty containers pass, as do strings, booleans and null.
bool hasOnlyFiniteNumbers(const QJsonValue &value) {
    if (value.isDouble()) {
        return std::isfinite(value.toDouble());
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(),
                           [](const QJsonValue &member) { return hasOnlyFiniteNumbers(member); });
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue &element) { return hasOnlyFiniteNumbers(element); });
    }
    return true;
}

// Unlike throwForStatus(), turns just 503 into an exception; a 404 or 500 goes back to the caller
// as a reply.
HttpReply serviceUnavailableOr(HttpReply reply) {
    if (reply.statusCode == 503) {
        const std::optional<QByteArray> header = reply.header("Retry-After");
        throw ServiceUnavailable(
            parseRetryAfter(header ? std::optional<QString>(QString::fromUtf8(*header)) : std::nullopt));
    }
    return reply;
}

} // namespace

APIService::APIService(TokenProvider &tokens, HeaderProviding &headers, HttpTransport &transport,
                       TokenRefreshCoordinator &refresher, Sleeper &sleeper, ServiceRetryStatus &retryStatus)
    : m_tokens(tokens), m_headers(headers), m_transport(transport), m_refresher(refresher),
      m_sleeper(sleeper), m_retryStatus(retryStatus) {}

APIService &APIService::shared() {
    // Static like the service, which is given it by reference. Being declared first, it is built
    // before the service and destroyed after it.
    static DefaultTokenProvider tokens;
    static APIService service(tokens, HeaderProvider::shared(), HttpTransport::shared(),
                              TokenRefreshCoordinator::shared(), SystemSleeper::shared(),
                              ServiceRetryStatus::shared());
    return service;
}

// Joins the base path and the given path with a slash: "/api" and "v1/x" give "/api/v1/x". The
// given path should not begin with a slash, as that would leave two in a row.
QUrl APIService::endpointURL(const QString &path, const std::optional<QueryItems> &query) {
    QUrl url = AppConfig::baseURL();
    // Read decoded because setPath() below takes decoded text; an encoded path would have its
    // percent signs encoded again.
    QString fullPath = url.path(QUrl::FullyDecoded);
    if (!fullPath.endsWith(QLatin1Char('/'))) {
        fullPath += QLatin1Char('/');
    }
    // Decoded mode: "?", "#", "%" and the like in `path` are path characters, sent encoded.
    url.setPath(fullPath + path, QUrl::DecodedMode);
    if (query) {
        QStringList items;
        for (const auto &[name, value] : *query) {
            // Names and values are encoded before they are joined, so a "&" or "=" inside a value
            // cannot split it: "a&b" is sent as "a%26b".
            items.append(
                QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
        }
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    if (!url.isValid()) {
        throw APIError(APIError::Kind::invalidURL);
    }
    return url;
}

// Later headers win: the content type is set first, then the provider's headers overlaid with the
// caller's, then the token.
PreparedRequest APIService::buildRequest(const QString &path, const QByteArray &method,
                                         const std::optional<QueryItems> &query, const HeaderMap &headers,
                                         const QByteArray &contentType) {
    PreparedRequest prepared{QNetworkRequest(endpointURL(path, query)), method, std::nullopt};
    prepared.request.setTransferTimeout(requestTimeoutMs);
    if (!contentType.isEmpty()) {
        // Set first: a "Content-Type" among the headers replaces it (names match in any case).
        prepared.request.setRawHeader("Content-Type", contentType);
    }
    HeaderMap merged = m_headers.requestHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        merged.insert(it.key(), it.value());
    }
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        prepared.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // Comes last, so a current token replaces an Authorization among the headers. Without a token,
    // a caller's own value stays.
    addAuthorizationHeader(prepared.request);
    return prepared;
}

void APIService::addAuthorizationHeader(QNetworkRequest &request) const {
    const std::optional<QString> token = m_tokens.accessToken();
    if (token) {
        request.setRawHeader("Authorization", bearerPrefix + token->toUtf8());
    }
}

// The parameters are taken by value because the coroutine may still need them after it has been
// suspended and the caller's objects are gone.
QCoro::Task<HttpReply> APIService::requestRaw(QString path, QByteArray method,
                                              std::optional<QueryItems> query, RequestContext context,
                                              HeaderMap headers) {
    PreparedRequest prepared = buildRequest(path, method, query, headers);
    if (method != "GET") {
        // Tasks are made in a statement of their own: GCC 12 mishandles
        // temporaries with destructors inside a co_await expression.
        auto sending = send(std::move(prepared), context);
        co_return co_await std::move(sending);
    }
    const std::optional<double> budget = context.budget;
    const QByteArray key = sharingKey(prepared, budget);
    // The caller's cancel token goes to run(), while the send uses the token that run() passes in,
    // because the request may serve several callers. The request and the budget are captured by
    // value for the same reason.
    auto sharing = m_gets.run(key, context.cancel, [this, prepared, budget](CancelToken cancel) {
        return send(prepared, RequestContext{budget, std::move(cancel)});
    });
    co_return co_await std::move(sharing);
}

// Two GETs match when method, URL, headers, timeout and budget agree. Authorization is among the
// headers, so requests with different tokens have different keys.
QByteArray APIService::sharingKey(const PreparedRequest &prepared, const std::optional<double> &budget) {
    QByteArray key = prepared.method + ' ' + prepared.request.url().toEncoded() + '\n';
    QList<QByteArray> names = prepared.request.rawHeaderList();
    // Sorted so that the order in which headers were set does not change the key.
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : names) {
        // The id differs between requests that ask for the same thing, so with it in the key they
        // would not match.
        if (name.compare("x-request-id", Qt::CaseInsensitive) != 0) {
            key += name.toLower() + ": " + prepared.request.rawHeader(name) + '\n';
        }
    }
    key += "timeout: " + QByteArray::number(prepared.request.transferTimeout()) + '\n';
    // Seventeen significant digits tell any two different doubles apart.
    key += "budget: " + (budget ? QByteArray::number(*budget, 'g', 17) : QByteArrayLiteral("none"));
    return key;
}

// Checks nested values too, before encoding starts. The string a/b is written as a\/b, which a
// JSON reader turns back into a/b.
QByteArray APIService::encodeJsonBody(const QJsonObject &body) {
    // Qt would write a non-finite number as null: refuse rather than send other data.
    if (!hasOnlyFiniteNumbers(body)) {
        throw APIError(APIError::Kind::serializationError);
    }
    // "/" occurs in JSON text only inside strings, where "\/" means the same.
    return QJsonDocument(body).toJson(QJsonDocument::Compact).replace("/", "\\/");
}

// The request is built before the body is encoded, so a bad URL is reported ahead of a body that
// cannot be encoded. Either error ends the task before anything is sent.
QCoro::Task<HttpReply> APIService::sendRaw(QString path, QByteArray method, QJsonObject body,
                                           RequestContext context, HeaderMap headers,
                                           std::optional<QueryItems> query) {
    PreparedRequest prepared =
        buildRequest(path, method, query, headers, QByteArrayLiteral("application/json"));
    prepared.body = encodeJsonBody(body);
    auto sending = send(std::move(prepared), context);
    co_return co_await std::move(sending);
}

QCoro::Task<HttpReply> APIService::uploadMultipartRaw(QString path, MultipartFormDataBuilder builder,
                                                      UploadProgress onProgress, RequestContext context) {
    // Uploads do not pass through send(), so they detach the shared GETs here.
    m_gets.detachAll();
    // The body is finished once, outside the loop, so that retries send the same bytes. The
    // content type is read from the same builder because it names the boundary used in that body.
    const QByteArray body = builder.finalize();
    const QByteArray contentType = builder.contentType().toUtf8();
    auto attempts = performWithServiceRetry<HttpReply>(
        [this, path, body, contentType, onProgress, context] {
            return performUpload(path, body, contentType, onProgress, context);
        },
        context, m_sleeper, m_retryStatus);
    co_return co_await std::move(attempts);
}

// Runs once per attempt and builds the request anew, so a retry after a wait picks up the token
// and headers of that moment.
QCoro::Task<HttpReply> APIService::performUpload(QString path, QByteArray body, QByteArray contentType,
                                                 UploadProgress onProgress, RequestContext context) {
    PreparedRequest prepared = buildRequest(path, "POST", std::nullopt, {}, contentType);
    // Replaces the shorter-lived choice made by buildRequest() for ordinary requests.
    prepared.request.setTransferTimeout(uploadTimeoutMs);
    prepared.body = body;
    // The flags mean a first try, with a token renewal still allowed, and no log line for a
    // failure.
    auto attempt = performRequestUnlogged(std::move(prepared), context, false, onProgress, false);
    co_return co_await std::move(attempt);
}

// Goes straight to the transport: no header is added, no status is turned into an error, and
// nothing is renewed or retried.
QCoro::Task<HttpReply> APIService::dataForRequest(PreparedRequest request, CancelToken cancel) {
    auto sending = m_transport.send(std::move(request), cancel);
    co_return co_await std::move(sending);
}

// Sends, and on 433 renews the token and sends once more. The second reply is returned whatever
// its status, even another 433, so there is no loop.
QCoro::Task<HttpReply> APIService::sendWithTokenRefresh(PreparedRequest request, DictationSends::Send send,
                                                        DictationSends::RefreshToken refreshToken,
                                                        DictationSends::Check check, CancelToken cancel) {
    // Run before the first send and after each wait, since the caller may have cancelled or the
    // account may have changed in the meantime. Both calls stop the work by throwing.
    const auto stopIfNeeded = [&] {
        cancel.throwIfCancelled();
        check();
    };
    stopIfNeeded();
    auto sending = send(request, cancel);
    const HttpReply reply = co_await std::move(sending);
    stopIfNeeded();
    if (reply.statusCode != 433) {
        co_return reply;
    }
    // Hands over the token that was rejected, or nullopt if the request carried none.
    auto renewing = refreshToken(staleToken(request.request));
    const QString token = co_await std::move(renewing);
    stopIfNeeded();

    PreparedRequest resend = request;
    // Uses the token the callback returned, not m_tokens, so this path does not depend on the
    // service's own token provider.
    resend.request.setRawHeader("Authorization", bearerPrefix + token.toUtf8());
    resend.request.setRawHeader("x-request-id", HeaderProvider::newUUID().toUtf8());
    auto resending = send(resend, cancel);
    const HttpReply second = co_await std::move(resending);
    stopIfNeeded();
    co_return second;
}

// One attempt for the retry loop, which needs 503 as an exception and not as a reply. This covers
// the resend after a renewal as well.
QCoro::Task<HttpReply> APIService::sendOnceRetryable(PreparedRequest request, DictationSends::Send send,
                                                     DictationSends::RefreshToken refreshToken,
                                                     DictationSends::Check check, CancelToken cancel) {
    auto sending = sendWithTokenRefresh(std::move(request), std::move(send), std::move(refreshToken),
                                        std::move(check), cancel);
    HttpReply reply = co_await std::move(sending);
    co_return serviceUnavailableOr(std::move(reply));
}

// The sleeper and the status are references held across suspension, so they must outlive the task.
// The lambda keeps its own copy of the request, and each attempt starts from that unchanged copy.
QCoro::Task<HttpReply> APIService::sendWithServiceRetry(PreparedRequest request, DictationSends::Send send,
                                                        DictationSends::RefreshToken refreshToken,
                                                        DictationSends::Check check, RequestContext context,
                                                        Sleeper &sleeper, ServiceRetryStatus &retryStatus) {
    auto attempts = performWithServiceRetry<HttpReply>(
        [request, send, refreshToken, check, cancel = context.cancel] {
            return sendOnceRetryable(request, send, refreshToken, check, cancel);
        },
        context, sleeper, retryStatus);
    co_return co_await std::move(attempts);
}

QCoro::Task<HttpReply> APIService::sendWithServiceRetry(PreparedRequest request, DictationSends::Send send,
                                                        DictationSends::RefreshToken refreshToken,
                                                        DictationSends::Check check, RequestContext context) {
    auto attempts = sendWithServiceRetry(std::move(request), std::move(send), std::move(refreshToken),
                                         std::move(check), std::move(context), m_sleeper, m_retryStatus);
    co_return co_await std::move(attempts);
}

// A request other than GET may change what the backend would answer, so the shared GETs are
// detached before it goes out.
QCoro::Task<HttpReply> APIService::send(PreparedRequest prepared, RequestContext context) {
    if (prepared.method != "GET") {
        m_gets.detachAll();
    }
    auto attempts = performWithServiceRetry<HttpReply>(
        [this, prepared, context] { return performRequest(prepared, context, false); }, context, m_sleeper,
        m_retryStatus);
    co_return co_await std::move(attempts);
}

// Logs failures that are not a judged answer, such as transport errors, and passes every exception
// on. The two specific handlers stand before the general one so that their errors leave without a
// log line.
QCoro::Task<HttpReply> APIService::performRequest(PreparedRequest prepared, RequestContext context,
                                                  bool isRetry) {
    auto attempt = performRequestUnlogged(prepared, context, isRetry);
    try {
        co_return co_await std::move(attempt);
    } catch (const APIError &) {
        throw;
    } catch (const ServiceUnavailable &) {
        throw;
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("Network Error: ") + QString::fromUtf8(error.what()));
        throw;
    }
}

// A 2xx reply is returned, and a status other than 433 is thrown as an error. On 433 followed by a
// renewal and 200, the caller sees just the 200; a second 433 becomes unauthorized.
QCoro::Task<HttpReply> APIService::performRequestUnlogged(PreparedRequest prepared, RequestContext context,
                                                          bool isRetry, UploadProgress onProgress,
                                                          bool logged) {
    auto sending = m_transport.send(prepared, context.cancel, onProgress);
    const HttpReply reply = co_await std::move(sending);
    const int status = reply.statusCode;
    if (status >= 200 && status <= 299) {
        co_return reply;
    }
    if (status != 433) {
        throwForStatus(reply);
    }
    // Ends the recursion: the resend below passes true, so a fresh token that is rejected too is
    // not renewed again.
    if (isRetry) {
        throw APIError(APIError::Kind::unauthorized);
    }
    auto renewal = m_refresher.refreshToken(staleToken(prepared.request), context);
    co_await std::move(renewal);

    PreparedRequest resend = prepared;
    // Takes the token from m_tokens and ignores the renewal's result, so the renewal must have
    // stored the new token by the time it completes.
    addAuthorizationHeader(resend.request);
    // The resend is a request of its own and gets its own id.
    resend.request.setRawHeader("x-request-id", HeaderProvider::newUUID().toUtf8());
    // Stays on the path it came by. Only the unlogged one takes onProgress, so an upload keeps
    // reporting progress during the resend.
    auto resending = logged ? performRequest(resend, context, true)
                            : performRequestUnlogged(resend, context, true, onProgress, false);
    co_return co_await std::move(resending);
}
