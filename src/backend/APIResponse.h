#pragma once

#include "backend/ResponseDecoding.h"
#include "platform/json/Json.h"

#include <QJsonObject>
#include <QStringList>
#include <optional>

// The envelope many answers wrap their payload in. Decoded field by field in
// this order; the first that fails fails the whole envelope. "data" absent or
// null gives no payload; "errors" is required (an empty list is fine).
template <typename T> struct APIResponse {
    qint64 statusCode = 0;
    bool success = false;
    QString message;
    std::optional<T> data;
    QStringList errors;

    static APIResponse fromJson(const QJsonValue &value, const Decoder<T> &decodeData) {
        const QJsonObject object = Json::as<QJsonObject>(value, QString());
        APIResponse response;
        response.statusCode = Json::required<qint64>(object, QStringLiteral("status_code"));
        response.success = Json::required<bool>(object, QStringLiteral("success"));
        response.message = Json::required<QString>(object, QStringLiteral("message"));
        const QJsonValue data = object.value(QStringLiteral("data"));
        if (!data.isUndefined() && !data.isNull()) {
            response.data = decodeData(data);
        }
        const QJsonArray errors = Json::required<QJsonArray>(object, QStringLiteral("errors"));
        for (qsizetype i = 0; i < errors.size(); ++i) {
            response.errors.append(Json::as<QString>(errors.at(i), QStringLiteral("errors[%1]").arg(i)));
        }
        return response;
    }

    // The decoder of the envelope around `decodeData`'s payload.
    static Decoder<APIResponse> decoder(Decoder<T> decodeData) {
        return [decodeData = std::move(decodeData)](const QJsonValue &value) {
            return fromJson(value, decodeData);
        };
    }
};
