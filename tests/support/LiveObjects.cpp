#include "LiveObjects.h"

#include <QObject>
#include <atomic>

// Qt's table of debugging hooks (exported by QtCore; the index of each entry
// is fixed: 3 is called for every QObject made, 4 for every one destroyed).
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;

std::atomic<qint64> live{0};

void added(QObject *) {
    live.fetch_add(1, std::memory_order_relaxed);
}

void removed(QObject *) {
    live.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

LiveObjects::LiveObjects() {
    Q_ASSERT(!qtHookData[addObjectHook] && !qtHookData[removeObjectHook]);
    live = 0;
    qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&added);
    qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&removed);
}

LiveObjects::~LiveObjects() {
    qtHookData[addObjectHook] = 0;
    qtHookData[removeObjectHook] = 0;
}

qint64 LiveObjects::count() const {
    return live.load(std::memory_order_relaxed);
}
