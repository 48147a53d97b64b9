#pragma once

#include "platform/defaults/Defaults.h"

#include <QMutex>
#include <QVariantMap>

// Defaults kept in memory only (tests and previews).
class MemoryDefaults : public Defaults {
    Q_OBJECT
public:
    using Defaults::Defaults;

    QVariant value(const QString &key) const override;
    bool set(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

protected:
    // Called with the whole map after each change, under the store's lock.
    virtual void persist(const QVariantMap &values);
    void load(const QVariantMap &values);

private:
    mutable QMutex m_mutex;
    QVariantMap m_values;
};
