#pragma once

#include "backend/APIError.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/json/JsonError.h"

#include <QByteArray>
#include <QJsonValue>
#include <functional>

// Turns the JSON of an answer into T, throwing JsonError on the first field
// that does not fit (build it on the Json:: helpers).
template <typename T> using Decoder = std::function<T(const QJsonValue &)>;

enum class DecodingLog { logged, silent };

// Decodes the whole body of a successful answer. A body that is not JSON or
// does not fit writes "Decoding Error: <problem>" (unless `log` is silent) and
// throws decodingError.
template <typename T>
T decodeResponseBody(const QByteArray &body, const Decoder<T> &decode,
                     DecodingLog log = DecodingLog::logged) {
    try {
        return decode(Json::parseValue(body));
    } catch (const JsonError &error) {
        if (log == DecodingLog::logged) {
            Log::line(QStringLiteral("Decoding Error: ") + error.localizedDescription());
        }
        throw APIError(APIError::Kind::decodingError);
    }
}
