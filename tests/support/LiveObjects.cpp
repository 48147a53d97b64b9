#include "LiveObjects.h"

#include <QObject>
#include <mutex>
#include <unordered_set>

// Qt's table of debugging hooks (exported by QtCore; the index of each entry
// is fixed: 3 is called for every QObject made, 4 for every one destroyed).
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;

// Only objects made since the counter count: one made before it and
// destroyed meanwhile (a cache entry replaced) is not a negative leak.
std::mutex guard;
std::unordered_set<const QObject *> live;

void added(QObject *object) {
    const std::lock_guard lock(guard);
    live.insert(object);
}

void removed(QObject *object) {
    const std::lock_guard lock(guard);
    live.erase(object);
}

} // namespace

LiveObjects::LiveObjects() {
    Q_ASSERT(!qtHookData[addObjectHook] && !qtHookData[removeObjectHook]);
    {
        const std::lock_guard lock(guard);
        live.clear();
    }
    qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&added);
    qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&removed);
}

LiveObjects::~LiveObjects() {
    qtHookData[addObjectHook] = 0;
    qtHookData[removeObjectHook] = 0;
}

qint64 LiveObjects::count() const {
    const std::lock_guard lock(guard);
    return qint64(live.size());
}
