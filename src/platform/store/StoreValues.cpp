/*
 * Carries attribute values between their C++ types and SQLite columns, switching on Kind.
 * normalized() settles what a field may hold, toColumn() turns that into a bound parameter and
 * fromColumn() reverses it, with a null QVariant meaning absent at both ends. The functions keep
 * no state, but their cases for a Kind must agree with each other and with sqlType().
 */
#include "StoreValues.h"

#include <QDateTime>
#include <QUuid>

namespace Store::Values {

static QVariant emptyValue(Kind kind) {
    switch (kind) {
    case Kind::Uuid:
        return QVariant::fromValue(QUuid());
    case Kind::Text:
        return QVariant::fromValue(QStringLiteral(""));
    case Kind::Date:
        return QVariant::fromValue(QDateTime());
    case Kind::Double:
        return QVariant::fromValue(0.0);
    case Kind::Int64:
        return QVariant::fromValue(qint64(0));
    case Kind::Bool:
        return QVariant::fromValue(false);
    case Kind::Bytes:
        return QVariant::fromValue(QByteArray(""));
    }
    return {};
}

static QMetaType metaTypeOf(Kind kind) {
    switch (kind) {
    case Kind::Uuid:
        return QMetaType::fromType<QUuid>();
    case Kind::Text:
        return QMetaType::fromType<QString>();
    case Kind::Date:
        return QMetaType::fromType<QDateTime>();
    case Kind::Double:
        return QMetaType::fromType<double>();
    case Kind::Int64:
        return QMetaType::fromType<qint64>();
    case Kind::Bool:
        return QMetaType::fromType<bool>();
    case Kind::Bytes:
        return QMetaType::fromType<QByteArray>();
    }
    return {};
}

QVariant normalized(Kind kind, bool optional, const QVariant &value) {
    QVariant converted = value;
    // convert() changes `converted` in place and returns false on failure: the text "abc" for an
    // Int64 becomes 0 when required and absent when optional.
    const bool present = value.isValid() && !value.isNull() && converted.convert(metaTypeOf(kind));
    if (!present) {
        return optional ? QVariant() : emptyValue(kind);
    }
    // A QVariant holding a null QString is not itself null in Qt 6, so it gets this far; it counts
    // as present text, even in an optional field.
    if (kind == Kind::Text && converted.toString().isNull()) {
        return emptyValue(kind);
    }
    if (kind == Kind::Bytes && converted.toByteArray().isNull()) {
        return emptyValue(kind);
    }
    if (kind == Kind::Date) {
        // The same instant, restated in UTC as fromColumn() returns it: 12:00 at +02:00 becomes
        // 10:00.
        converted = QVariant::fromValue(converted.toDateTime().toUTC());
    }
    return converted;
}

QVariant toColumn(Kind kind, const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (kind) {
    case Kind::Uuid: {
        const auto uuid = value.value<QUuid>();
        // A required UUID left at its empty value is therefore stored as NULL and reads back as
        // absent; an invalid date below does the same.
        return uuid.isNull() ? QVariant() : QVariant(uuid.toString(QUuid::WithoutBraces));
    }
    case Kind::Date: {
        const auto date = value.toDateTime();
        return date.isValid() ? QVariant(date.toMSecsSinceEpoch()) : QVariant();
    }
    case Kind::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    case Kind::Text:
    case Kind::Double:
    case Kind::Int64:
    case Kind::Bytes:
        return value;
    }
    return value;
}

QVariant fromColumn(Kind kind, const QVariant &column) {
    if (!column.isValid() || column.isNull()) {
        return {};
    }
    switch (kind) {
    case Kind::Uuid:
        return QVariant::fromValue(QUuid::fromString(column.toString()));
    case Kind::Text:
        return QVariant::fromValue(column.toString());
    case Kind::Date:
        return QVariant::fromValue(QDateTime::fromMSecsSinceEpoch(column.toLongLong(), Qt::UTC));
    case Kind::Double:
        return QVariant::fromValue(column.toDouble());
    case Kind::Int64:
        return QVariant::fromValue(column.toLongLong());
    case Kind::Bool:
        // Any nonzero integer reads as true, although toColumn() writes only 0 and 1.
        return QVariant::fromValue(column.toLongLong() != 0);
    case Kind::Bytes: {
        auto bytes = column.toByteArray();
        return QVariant::fromValue(bytes.isNull() ? QByteArray("") : bytes);
    }
    }
    return {};
}

// Decomposition must come first, since it splits a letter from its accent: "É" becomes E plus a
// combining acute, the mark is dropped, and case folding leaves "e". Changing a step puts folded
// text already stored out of step with newly folded search text.
QString folded(const QString &text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
            category == QChar::Mark_SpacingCombining) {
            continue;
        }
        result.append(c);
    }
    return result.toCaseFolded();
}

QString sqlType(Kind kind) {
    switch (kind) {
    case Kind::Uuid:
    case Kind::Text:
        return QStringLiteral("TEXT");
    case Kind::Date:
    case Kind::Int64:
    case Kind::Bool:
        return QStringLiteral("INTEGER");
    case Kind::Double:
        return QStringLiteral("REAL");
    case Kind::Bytes:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

} // namespace Store::Values
