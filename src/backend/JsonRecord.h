#pragma once

#include "platform/json/Json.h"

// Nested records of the wire records: absent or null is nullopt (optional) or
// a "missing" error (required); a failure inside names the outer key too.
namespace JsonRecord {

template <typename T>
std::optional<T> optional(const QJsonObject &object, const QString &key, T (*decode)(const QJsonValue &)) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    try {
        return decode(value);
    } catch (const JsonError &error) {
        throw JsonError(error.key().isEmpty() ? key : key + QLatin1Char('.') + error.key(), error.problem());
    }
}

template <typename T>
T required(const QJsonObject &object, const QString &key, T (*decode)(const QJsonValue &)) {
    std::optional<T> value = optional(object, key, decode);
    if (!value) {
        throw JsonError(key, QStringLiteral("missing"));
    }
    return std::move(*value);
}

} // namespace JsonRecord
