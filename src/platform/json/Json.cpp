/*
 * Turns bytes into JSON values and values into C++ types, and back. The parse functions share
 * parseDocument() for syntax and then check the outermost shape; the as() specialisations check
 * the stored type before converting, because Qt's own conversions return a default on a mismatch
 * instead of failing. Failures here leave as JsonError, carrying the key the caller passed, or an
 * empty key for the document itself.
 */
#include "Json.h"

#include "platform/json/Rfc3339.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>
#include <cmath>

namespace Json {

namespace {

// Up to this size a double holds each whole number exactly; above it neighbours merge, so 2^53 + 1
// would read as 2^53.
constexpr double kMaxExactDouble = 9007199254740992.0; // 2^53

QJsonDocument parseDocument(const QByteArray &bytes) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw JsonError(QString(), QStringLiteral("not JSON (%1 at offset %2)")
                                       .arg(error.errorString())
                                       .arg(error.offset));
    }
    return document;
}

// Never returns, so the callers can go on after their check as if the type were right;
// as<QDateTime>() relies on this before it dereferences its result.
[[noreturn]] void wrongType(const QString &key, const char *expected) {
    throw JsonError(key, QStringLiteral("expected %1").arg(QLatin1String(expected)));
}

} // namespace

QJsonObject parseObject(const QByteArray &bytes) {
    const QJsonDocument document = parseDocument(bytes);
    if (!document.isObject()) {
        throw JsonError(QString(), QStringLiteral("expected an object"));
    }
    return document.object();
}

QJsonArray parseArray(const QByteArray &bytes) {
    const QJsonDocument document = parseDocument(bytes);
    if (!document.isArray()) {
        throw JsonError(QString(), QStringLiteral("expected an array"));
    }
    return document.array();
}

QJsonValue parseValue(const QByteArray &bytes) {
    // QJsonDocument takes only objects and arrays; wrap to read any value.
    const QJsonArray wrapped = parseArray(QByteArrayLiteral("[") + bytes + QByteArrayLiteral("]"));
    // The brackets let other counts through the parser: "1,2" becomes [1,2] with two elements, and
    // empty input becomes [] with none.
    if (wrapped.size() != 1) {
        throw JsonError(QString(), QStringLiteral("expected one value"));
    }
    return wrapped.first();
}

template <>
QString as<QString>(const QJsonValue &value, const QString &key) {
    if (!value.isString()) {
        wrongType(key, "a string");
    }
    return value.toString();
}

template <>
bool as<bool>(const QJsonValue &value, const QString &key) {
    // Numbers and texts are not coerced: 1 and "true" both fail.
    if (!value.isBool()) {
        wrongType(key, "a boolean");
    }
    return value.toBool();
}

template <>
qint64 as<qint64>(const QJsonValue &value, const QString &key) {
    if (!value.isDouble()) {
        wrongType(key, "an integer");
    }
    const QVariant variant = value.toVariant();
    // An integer held as 64 bits is returned without passing through double, which keeps
    // 9007199254740993 from becoming 9007199254740992.
    if (variant.typeId() == QMetaType::LongLong) {
        return variant.toLongLong();
    }
    const double number = value.toDouble();
    // A number held as a double must be finite, whole and within the exact range: 2.5 fails
    // because it truncates to 2. The bound also keeps the cast below within qint64.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kMaxExactDouble) {
        wrongType(key, "an integer");
    }
    return static_cast<qint64>(number);
}

template <>
int as<int>(const QJsonValue &value, const QString &key) {
    // Reading 64 bits first lets 2147483648 fail the range check instead of wrapping to a negative
    // int.
    const qint64 number = as<qint64>(value, key);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        wrongType(key, "a 32-bit integer");
    }
    return static_cast<int>(number);
}

template <>
double as<double>(const QJsonValue &value, const QString &key) {
    if (!value.isDouble()) {
        wrongType(key, "a number");
    }
    return value.toDouble();
}

template <>
QJsonObject as<QJsonObject>(const QJsonValue &value, const QString &key) {
    if (!value.isObject()) {
        wrongType(key, "an object");
    }
    return value.toObject();
}

template <>
QJsonArray as<QJsonArray>(const QJsonValue &value, const QString &key) {
    if (!value.isArray()) {
        wrongType(key, "an array");
    }
    return value.toArray();
}

template <>
QJsonValue as<QJsonValue>(const QJsonValue &value, const QString &key) {
    // Null passes here, unlike in required(), which rejects it before calling as().
    if (value.isUndefined()) {
        throw JsonError(key, QStringLiteral("missing"));
    }
    return value;
}

template <>
QDateTime as<QDateTime>(const QJsonValue &value, const QString &key) {
    const QString text = as<QString>(value, key);
    const auto parsed = Rfc3339::parse(text);
    if (!parsed) {
        wrongType(key, "an RFC 3339 date");
    }
    return *parsed;
}

// put() picks among these overloads by the static type of its value; the date overload is the one
// that changes form, becoming text.
QJsonValue toJson(const QString &value) { return QJsonValue(value); }
QJsonValue toJson(bool value) { return QJsonValue(value); }
QJsonValue toJson(int value) { return QJsonValue(value); }
QJsonValue toJson(qint64 value) { return QJsonValue(value); }
QJsonValue toJson(double value) { return QJsonValue(value); }
QJsonValue toJson(const QJsonObject &value) { return QJsonValue(value); }
QJsonValue toJson(const QJsonArray &value) { return QJsonValue(value); }
QJsonValue toJson(const QJsonValue &value) { return value; }
QJsonValue toJson(const QDateTime &value) { return QJsonValue(Rfc3339::formatWithMilliseconds(value)); }

QByteArray compact(const QJsonObject &object) {
    // Compact writes no line breaks or indentation, unlike the default format of toJson().
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace Json
