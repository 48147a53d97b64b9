#pragma once

#include "platform/json/JsonError.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Strict reading and writing of JSON records.
//
// Reading: a member is required (absent or null fails), or optional (absent or
// null gives nullopt). A present member of the wrong type always fails, and so
// fails the whole record. Integers must be whole and are exact to 64 bits;
// booleans are only true/false; dates are RFC 3339 texts.
//
// Supported T: QString, bool, int, qint64, double, QJsonObject, QJsonArray,
// QJsonValue (anything but absent), QDateTime.
namespace Json {

QJsonObject parseObject(const QByteArray &bytes);
QJsonArray parseArray(const QByteArray &bytes);
QJsonValue parseValue(const QByteArray &bytes);

// Converts one value; `key` names it in the error.
template <typename T>
T as(const QJsonValue &value, const QString &key);

template <> QString as<QString>(const QJsonValue &, const QString &);
template <> bool as<bool>(const QJsonValue &, const QString &);
template <> int as<int>(const QJsonValue &, const QString &);
template <> qint64 as<qint64>(const QJsonValue &, const QString &);
template <> double as<double>(const QJsonValue &, const QString &);
template <> QJsonObject as<QJsonObject>(const QJsonValue &, const QString &);
template <> QJsonArray as<QJsonArray>(const QJsonValue &, const QString &);
template <> QJsonValue as<QJsonValue>(const QJsonValue &, const QString &);
template <> QDateTime as<QDateTime>(const QJsonValue &, const QString &);

template <typename T>
T required(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw JsonError(key, QStringLiteral("missing"));
    }
    return as<T>(value, key);
}

template <typename T>
std::optional<T> optional(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return as<T>(value, key);
}

// Decodes every element with `decode`; the first failure fails the list.
template <typename T>
QList<T> list(const QJsonArray &array, const QString &key, const std::function<T(const QJsonValue &)> &decode) {
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            out.append(decode(array.at(i)));
        } catch (const JsonError &error) {
            throw JsonError(QStringLiteral("%1[%2].%3").arg(key).arg(i).arg(error.key()), error.problem());
        }
    }
    return out;
}

// Writing: values as JSON; an absent optional leaves the member out.
QJsonValue toJson(const QString &value);
QJsonValue toJson(bool value);
QJsonValue toJson(int value);
QJsonValue toJson(qint64 value);
QJsonValue toJson(double value);
QJsonValue toJson(const QJsonObject &value);
QJsonValue toJson(const QJsonArray &value);
QJsonValue toJson(const QJsonValue &value);
// Dates are written with milliseconds, in UTC.
QJsonValue toJson(const QDateTime &value);

template <typename T>
void put(QJsonObject &object, const QString &key, const T &value) {
    object.insert(key, toJson(value));
}

template <typename T>
void put(QJsonObject &object, const QString &key, const std::optional<T> &value) {
    if (value) {
        object.insert(key, toJson(*value));
    }
}

QByteArray compact(const QJsonObject &object);
QByteArray compact(const QJsonArray &array);

} // namespace Json
