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

#include <QUrlQuery>

namespace {

const QByteArray bearerPrefix = QByteArrayLiteral("Bearer ");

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
        throw ServiceUnavailable(parseRetryAfter(header ? std::optional<QString>(QString::fromUtf8(*header))
                                                        : std::nullopt));
    }
    if (status >= 500 && status <= 599) {
        throw APIError(APIError::Kind::serverError);
    }
    throw APIError(APIError::Kind::unknown);
}

} // namespace

APIService::APIService(TokenProvider &tokens, HeaderProviding &headers, HttpTransport &transport,
                       TokenRefreshCoordinator &refresher, Sleeper &sleeper, ServiceRetryStatus &retryStatus)
    : m_tokens(tokens), m_headers(headers), m_transport(transport), m_refresher(refresher), m_sleeper(sleeper),
      m_retryStatus(retryStatus) {}

APIService &APIService::shared() {
    static DefaultTokenProvider tokens;
    static APIService service(tokens, HeaderProvider::shared(), HttpTransport::shared(),
                              TokenRefreshCoordinator::shared(), SystemSleeper::shared(),
                              ServiceRetryStatus::shared());
    return service;
}

QUrl APIService::endpointURL(const QString &path, const std::optional<QueryItems> &query) {
    QUrl url = AppConfig::baseURL();
    QString fullPath = url.path(QUrl::FullyDecoded);
    if (!fullPath.endsWith(QLatin1Char('/'))) {
        fullPath += QLatin1Char('/');
    }
    // Decoded mode: "?", "#", "%" and the like in `path` are path characters, sent encoded.
    url.setPath(fullPath + path, QUrl::DecodedMode);
    if (query) {
        QStringList items;
        for (const auto &[name, value] : *query) {
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
        }
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    if (!url.isValid()) {
        throw APIError(APIError::Kind::invalidURL);
    }
    return url;
}

PreparedRequest APIService::buildRequest(const QString &path, const QByteArray &method,
                                         const std::optional<QueryItems> &query, const HeaderMap &headers) {
    PreparedRequest prepared{QNetworkRequest(endpointURL(path, query)), method, std::nullopt};
    prepared.request.setTransferTimeout(requestTimeoutMs);
    HeaderMap merged = m_headers.requestHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        merged.insert(it.key(), it.value());
    }
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        prepared.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    addAuthorizationHeader(prepared.request);
    return prepared;
}

void APIService::addAuthorizationHeader(QNetworkRequest &request) const {
    const std::optional<QString> token = m_tokens.accessToken();
    if (token) {
        request.setRawHeader("Authorization", bearerPrefix + token->toUtf8());
    }
}

QCoro::Task<HttpReply> APIService::requestRaw(QString path, QByteArray method, std::optional<QueryItems> query,
                                              RequestContext context, HeaderMap headers) {
    PreparedRequest prepared = buildRequest(path, method, query, headers);
    co_return co_await send(std::move(prepared), std::move(context));
}

QCoro::Task<HttpReply> APIService::send(PreparedRequest prepared, RequestContext context) {
    co_return co_await performWithServiceRetry<HttpReply>(
        [this, prepared, context] { return performRequest(prepared, context, false); }, context, m_sleeper,
        m_retryStatus);
}

QCoro::Task<HttpReply> APIService::performRequest(PreparedRequest prepared, RequestContext context, bool isRetry) {
    try {
        co_return co_await performRequestUnlogged(std::move(prepared), std::move(context), isRetry);
    } catch (const APIError &) {
        throw;
    } catch (const ServiceUnavailable &) {
        throw;
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("Network Error: ") + QString::fromUtf8(error.what()));
        throw;
    }
}

QCoro::Task<HttpReply> APIService::performRequestUnlogged(PreparedRequest prepared, RequestContext context,
                                                          bool isRetry) {
    const HttpReply reply = co_await m_transport.send(prepared, context.cancel);
    const int status = reply.statusCode;
    if (status >= 200 && status <= 299) {
        co_return reply;
    }
    if (status != 433) {
        throwForStatus(reply);
    }
    if (isRetry) {
        throw APIError(APIError::Kind::unauthorized);
    }
    co_await m_refresher.refreshToken(staleToken(prepared.request), context);

    PreparedRequest resend = prepared;
    addAuthorizationHeader(resend.request);
    resend.request.setRawHeader("x-request-id", HeaderProvider::newUUID().toUtf8());
    co_return co_await performRequest(std::move(resend), std::move(context), true);
}
