#pragma once

#include "backend/HeaderProviding.h"
#include "backend/HttpReply.h"
#include "backend/RequestContext.h"
#include "backend/ResponseDecoding.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <type_traits>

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

    // Like requestRaw, with `body` sent as compact JSON ("/" written as "\/")
    // and "Content-Type: application/json" (a "Content-Type" in `headers`, in
    // any letter case, replaces it). The body is encoded once; every attempt
    // sends the same bytes. A URL that cannot be formed fails first
    // (invalidURL), then a body that cannot be encoded (serializationError:
    // a number that is not finite); neither sends anything.
    virtual QCoro::Task<HttpReply> sendRaw(QString path, QByteArray method, QJsonObject body,
                                           RequestContext context, HeaderMap headers,
                                           std::optional<QueryItems> query) = 0;

    // sendRaw, then the body decoded with `decode`. `body` is a QJsonObject
    // or a record with `QJsonObject toJson() const`.
    template <typename T, typename Body>
    QCoro::Task<T> send(QString path, QByteArray method, Body body, Decoder<T> decode,
                        RequestContext context = {}, HeaderMap headers = {},
                        std::optional<QueryItems> query = std::nullopt) {
        auto sending = sendRaw(path, method, jsonObjectOf(body), context, headers, query);
        const HttpReply reply = co_await std::move(sending);
        co_return decodeResponseBody<T>(reply.body, decode);
    }

private:
    template <typename Body> static QJsonObject jsonObjectOf(const Body &body) {
        if constexpr (std::is_same_v<Body, QJsonObject>) {
            return body;
        } else {
            return body.toJson();
        }
    }
};
