#pragma once

#include "backend/ResponseDecoding.h"
#include "platform/json/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

// The answer of the craft generate, details and catalogue requests: the
// backend's envelope keys with their own presence. "success" and "message"
// are required; "status_code", "data" and "errors" may be absent or null.
template <typename T> struct CraftResponse {
    std::optional<qint64> statusCode;  // "status_code"
    bool success = false;              // "success"
    QString message;                   // "message": not used by the client
    std::optional<T> data;             // "data": the payload
    std::optional<QStringList> errors; // "errors": not used by the client

    static CraftResponse fromJson(const QJsonValue &value, const Decoder<T> &decodeData) {
        const QJsonObject object = Json::as<QJsonObject>(value, QString());
        CraftResponse response;
        response.statusCode = Json::optional<qint64>(object, QStringLiteral("status_code"));
        response.success = Json::required<bool>(object, QStringLiteral("success"));
        response.message = Json::required<QString>(object, QStringLiteral("message"));
        if (const auto data = Json::optional<QJsonValue>(object, QStringLiteral("data"))) {
            response.data = decodeData(*data);
        }
        response.errors = errorTexts(object);
        return response;
    }

    // The error of an answer that refused or came without its payload:
    // responseError with the body's status code (0 when absent), no data.
    APIError answerError() const { return APIError::responseError(statusCode.value_or(0), std::nullopt); }

    static Decoder<CraftResponse> decoder(Decoder<T> decodeData) {
        return [decodeData = std::move(decodeData)](const QJsonValue &value) {
            return fromJson(value, decodeData);
        };
    }

    // "errors" of a craft answer: absent, null or a list of texts.
    static std::optional<QStringList> errorTexts(const QJsonObject &object) {
        const auto errors = Json::optional<QJsonArray>(object, QStringLiteral("errors"));
        if (!errors) {
            return std::nullopt;
        }
        return Json::list<QString>(*errors, QStringLiteral("errors"),
                                   [](const QJsonValue &text) { return Json::as<QString>(text, QString()); });
    }
};
