#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

namespace RecordIDs {

// The records of `list` whose id is not `id`, in their order.
template <typename T> QList<T *> without(const QList<T *> &list, const QUuid &id) {
    QList<T *> kept;
    for (T *record : list) {
        if (record->id() != id) {
            kept.append(record);
        }
    }
    return kept;
}

// Adds or removes `id`; true when the set changed.
inline bool mark(QSet<QUuid> &set, const QUuid &id, bool present) {
    if (set.contains(id) == present) {
        return false;
    }
    if (present) {
        set.insert(id);
    } else {
        set.remove(id);
    }
    return true;
}

} // namespace RecordIDs
