/*
 * Fills and edits the key set: the constructor fixes the bit range, and later inserts and removals
 * outside it go to the hash set.
 */
#include "StoreKeySet.h"

#include <algorithm>

StoreKeySet::StoreKeySet(const QList<qint64> &keys) {
    if (keys.isEmpty()) {
        return;
    }
    const auto [low, high] = std::minmax_element(keys.cbegin(), keys.cend());
    // Keys 100 and 227 need 127 / 64 + 1 = 2 words, so two keys fit; 100 and 228 need 3 and go to
    // the hash set.
    const quint64 words = quint64(*high - *low) / 64 + 1;
    // At most a word per key: never larger than the hash set it stands for.
    if (words > quint64(keys.size())) {
        m_outside = QSet<qint64>(keys.cbegin(), keys.cend());
        return;
    }
    m_low = *low;
    m_bits.resize(qsizetype(words), 0);
    quint64 *bits = m_bits.data();
    for (const qint64 key : keys) {
        const quint64 offset = quint64(key - m_low);
        bits[offset / 64] |= quint64(1) << (offset % 64);
    }
}

void StoreKeySet::insert(qint64 key) {
    // A key below m_low wraps to a huge offset, so one comparison rejects both sides.
    const quint64 offset = quint64(key - m_low);
    if (offset < quint64(m_bits.size()) * 64) {
        m_bits[qsizetype(offset / 64)] |= quint64(1) << (offset % 64);
    } else {
        m_outside.insert(key);
    }
}

void StoreKeySet::remove(qint64 key) {
    const quint64 offset = quint64(key - m_low);
    if (offset < quint64(m_bits.size()) * 64) {
        m_bits[qsizetype(offset / 64)] &= ~(quint64(1) << (offset % 64));
    } else {
        m_outside.remove(key);
    }
}
