#pragma once

#include "backend/HeaderProviding.h"
#include "backend/HttpReply.h"
#include "backend/RequestContext.h"
#include "backend/ResponseDecoding.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Query items in the order given; nullopt sends no query at all.
using QueryItems = QList<QPair<QString, QString>>;

// The backend client as its users see it; APIService implements it.
class NetworkServiceProtocol {
public:
    virtual ~NetworkServiceProtocol() = default;

    // Sends `method` to `path` below the base URL (no leading "/"; characters
    // a path cannot hold are percent-encoded) with `query`, the client headers
    // (a name in `headers` takes the caller's value) and the bearer token, and
    // no body. Waits out 503 within context.budget and renews an expired token
    // once. Returns a 2xx answer; throws APIError, NetworkError or CancelledError.
    virtual QCoro::Task<HttpReply> requestRaw(QString path, QByteArray method,
                                              std::optional<QueryItems> query, RequestContext context,
                                              HeaderMap headers) = 0;

    // requestRaw, then the body decoded with `decode`.
    template <typename T>
    QCoro::Task<T> request(QString path, QByteArray method, std::optional<QueryItems> query,
                           Decoder<T> decode, RequestContext context = {}, HeaderMap headers = {}) {
        auto sending = requestRaw(path, method, query, context, headers);
        const HttpReply reply = co_await std::move(sending);
        co_return decodeResponseBody<T>(reply.body, decode);
    }
};
