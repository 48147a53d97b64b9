/*
 * Gives typed reads on top of value() and brings values to the few types the store keeps. Reads
 * compare the exact type and convert nothing, so they rely on stored values having the types
 * normalized() produces, with smaller integers widened to qint64 and float to double. A value held
 * as a plain int would read as missing from integer().
 */
#include "Defaults.h"

namespace {

template <typename T>
std::optional<T> typed(const QVariant &value, QMetaType::Type type) {
    // A missing key arrives as an invalid QVariant, whose type matches none of those asked for, so
    // it ends here too.
    if (value.typeId() != type) {
        return std::nullopt;
    }
    return value.value<T>();
}

} // namespace

bool Defaults::boolValue(const QString &key) const {
    return typed<bool>(value(key), QMetaType::Bool).value_or(false);
}

std::optional<qint64> Defaults::integer(const QString &key) const {
    return typed<qint64>(value(key), QMetaType::LongLong);
}

std::optional<double> Defaults::doubleValue(const QString &key) const {
    return typed<double>(value(key), QMetaType::Double);
}

std::optional<QString> Defaults::string(const QString &key) const {
    return typed<QString>(value(key), QMetaType::QString);
}

std::optional<QByteArray> Defaults::data(const QString &key) const {
    return typed<QByteArray>(value(key), QMetaType::QByteArray);
}

std::optional<QVariantList> Defaults::array(const QString &key) const {
    return typed<QVariantList>(value(key), QMetaType::QVariantList);
}

std::optional<QVariantMap> Defaults::dictionary(const QString &key) const {
    return typed<QVariantMap>(value(key), QMetaType::QVariantMap);
}

std::optional<QVariant> Defaults::normalized(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UInt:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::Float:
        return QVariant::fromValue<double>(value.toDouble());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString &item : value.toStringList()) {
            list.append(item);
        }
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &item : value.toList()) {
            const auto normal = normalized(item);
            // One unsupported element refuses the whole list, however deeply it is nested, rather
            // than leaving a gap.
            if (!normal) {
                return std::nullopt;
            }
            list.append(*normal);
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            const auto normal = normalized(it.value());
            if (!normal) {
                return std::nullopt;
            }
            map.insert(it.key(), *normal);
        }
        return map;
    }
    default:
        // An invalid QVariant lands here too, so a caller that takes it as a removal must test for
        // it first.
        return std::nullopt;
    }
}
