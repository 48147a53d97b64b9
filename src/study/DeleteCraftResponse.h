#pragma once

#include "backend/APIError.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// The answer of a craft deletion: no payload, and unlike the other craft
// answers its message may be absent.
struct DeleteCraftResponse {
    std::optional<qint64> statusCode;  // "status_code"
    bool success = false;              // "success"
    std::optional<QString> message;    // "message"
    std::optional<QStringList> errors; // "errors"

    static DeleteCraftResponse fromJson(const QJsonValue &value);
    // responseError with the body's status code (0 when absent), no data.
    APIError answerError() const;

    friend bool operator==(const DeleteCraftResponse &, const DeleteCraftResponse &) = default;
};
