#pragma once

#include "platform/json/Json.h"
#include "platform/json/JsonError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <concepts>
#include <optional>

// Reading and writing the members of the backend's JSON records.
//
// A record lists its members once, as F(presence, Type, member, "json key"),
// and CORVANE_WIRE_RECORD turns the list into the members, a strict
// fromJson, a toJson and ==:
// - reading: a Required member must be present and not null; an Optional one
//   may be missing or null (both read as nullopt); any member of the wrong JSON
//   type throws JsonError, which fails the whole answer; other keys are ignored;
// - writing: every member is written, except absent Optional ones, which are
//   left out (never null).
// Types: QString, bool, qint64 (a whole JSON number), double (any JSON
// number), other records, QList of any of these, and types with their own
// Codec specialisation.
namespace Wire {

template <typename T> using Required = T;
template <typename T> using Optional = std::optional<T>;

template <typename T>
concept Record = requires(const T &record, const QJsonValue &value) {
    { T::fromJson(value) } -> std::same_as<T>;
    { record.toJson() } -> std::same_as<QJsonObject>;
};

// `inner` raised while reading the member `outer`, named by its whole path.
inline JsonError nested(const QString &outer, const JsonError &inner) {
    const QString key = inner.key().isEmpty() ? outer : outer + QLatin1Char('.') + inner.key();
    return JsonError(key, inner.problem());
}

template <typename T> struct Codec {
    static T read(const QJsonValue &value, const QString &key) { return Json::as<T>(value, key); }
    static QJsonValue write(const T &value) { return Json::toJson(value); }
};

template <Record T> struct Codec<T> {
    static T read(const QJsonValue &value, const QString &key) {
        try {
            return T::fromJson(value);
        } catch (const JsonError &error) {
            throw nested(key, error);
        }
    }
    static QJsonValue write(const T &value) { return value.toJson(); }
};

template <typename T> struct Codec<QList<T>> {
    static QList<T> read(const QJsonValue &value, const QString &key) {
        const QJsonArray array = Json::as<QJsonArray>(value, key);
        QList<T> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            // An element's key is spelled out only when it fails: a stored
            // transcript holds thousands of segments and words.
            try {
                out.append(Codec<T>::read(array.at(i), QString()));
            } catch (const JsonError &error) {
                throw JsonError(QStringLiteral("%1[%2]").arg(key).arg(i) + error.key(), error.problem());
            }
        }
        return out;
    }
    static QJsonValue write(const QList<T> &values) {
        QJsonArray array;
        for (const T &value : values) {
            array.append(Codec<T>::write(value));
        }
        return array;
    }
};

template <typename T> T readRequired(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw JsonError(key, QStringLiteral("missing"));
    }
    return Codec<T>::read(value, key);
}

template <typename T> std::optional<T> readOptional(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return Codec<T>::read(value, key);
}

template <typename T> void write(QJsonObject &object, const QString &key, const T &value) {
    object.insert(key, Codec<T>::write(value));
}

template <typename T> void write(QJsonObject &object, const QString &key, const std::optional<T> &value) {
    if (value) {
        object.insert(key, Codec<T>::write(*value));
    }
}

// A record read from bytes, or written to them (compact JSON).
template <Record T> T decode(const QByteArray &bytes) {
    return T::fromJson(Json::parseValue(bytes));
}
template <Record T> QByteArray encode(const T &record) {
    return Json::compact(record.toJson());
}

} // namespace Wire

#define CORVANE_WIRE_DECLARE(presence, Type, member, key) ::Wire::presence<Type> member{};
#define CORVANE_WIRE_READ(presence, Type, member, key)                                                       \
    record.member = ::Wire::read##presence<Type>(object, QStringLiteral(key));
#define CORVANE_WIRE_WRITE(presence, Type, member, key) ::Wire::write(object, QStringLiteral(key), member);

#define CORVANE_WIRE_RECORD(Record, FIELDS)                                                                  \
    FIELDS(CORVANE_WIRE_DECLARE)                                                                             \
    static Record fromJson(const QJsonValue &value) {                                                        \
        const QJsonObject object = ::Json::as<QJsonObject>(value, QString());                                \
        Record record;                                                                                       \
        FIELDS(CORVANE_WIRE_READ)                                                                            \
        return record;                                                                                       \
    }                                                                                                        \
    QJsonObject toJson() const {                                                                             \
        QJsonObject object;                                                                                  \
        FIELDS(CORVANE_WIRE_WRITE)                                                                           \
        return object;                                                                                       \
    }                                                                                                        \
    friend bool operator==(const Record &, const Record &) = default;
