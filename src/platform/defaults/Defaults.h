#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The user-defaults store: typed values under text keys. A value keeps its type:
// an integer, text, bool, double, raw bytes, array or dictionary (arrays and
// dictionaries hold the same kinds). Reading with another type gives nothing:
// a text "42" is not an integer. set() with an unsupported type is refused.
class Defaults : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The stored value (QVariant of bool, qint64, double, QString, QByteArray,
    // QVariantList or QVariantMap), or an invalid QVariant.
    virtual QVariant value(const QString &key) const = 0;
    // Stores `value`; ints are widened to qint64. Returns false for an
    // unsupported type (nothing stored). An invalid QVariant removes the key.
    virtual bool set(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QStringList keys() const = 0;

    bool contains(const QString &key) const { return value(key).isValid(); }

    // A missing or non-bool value reads as false.
    bool boolValue(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QVariantList> array(const QString &key) const;
    std::optional<QVariantMap> dictionary(const QString &key) const;

    // Normalises a value for storing: nullopt when any part has an unsupported type.
    static std::optional<QVariant> normalized(const QVariant &value);

Q_SIGNALS:
    void changed(const QString &key);
};
