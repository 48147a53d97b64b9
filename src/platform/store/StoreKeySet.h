#pragma once

#include <QList>
#include <QSet>
#include <QtGlobal>

// A set of record keys. Keys handed out by the store lie close together, so
// a set made from a list of them is one bit per key over their range: tens of
// thousands are made and tested in a home load, where a hash set spends more
// on inserting and finding them than the query that reads them. Keys outside
// that range (or all of them, when they lie far apart) are kept in a hash set.
class StoreKeySet {
public:
    StoreKeySet() = default;
    explicit StoreKeySet(const QList<qint64> &keys);

    bool contains(qint64 key) const {
        const quint64 offset = quint64(key - m_low);
        if (offset < quint64(m_bits.size()) * 64) {
            return (m_bits[qsizetype(offset / 64)] >> (offset % 64)) & 1;
        }
        return !m_outside.isEmpty() && m_outside.contains(key);
    }
    void insert(qint64 key);
    void remove(qint64 key);

private:
    qint64 m_low = 0;
    QList<quint64> m_bits; // bit i of word w: key m_low + 64 * w + i
    QSet<qint64> m_outside;
};
