/*
 * Reads and writes go through one mutex-guarded map. A change is passed to persist while the lock
 * is still held, so saved maps keep the order of the changes; changed is emitted after the lock is
 * released, because a slot that reads the store would otherwise deadlock.
 */
#include "MemoryDefaults.h"

QVariant MemoryDefaults::value(const QString &key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool MemoryDefaults::set(const QString &key, const QVariant &value) {
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    const auto normal = normalized(value);
    if (!normal) {
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, *normal);
        persist(m_values);
    }
    Q_EMIT changed(key);
    return true;
}

void MemoryDefaults::remove(const QString &key) {
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.remove(key)) {
            return;
        }
        persist(m_values);
    }
    Q_EMIT changed(key);
}

QStringList MemoryDefaults::keys() const {
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

void MemoryDefaults::persist(const QVariantMap &) {}

// Replaces the whole map without calling persist or emitting changed.
void MemoryDefaults::load(const QVariantMap &values) {
    QMutexLocker lock(&m_mutex);
    m_values = values;
}
