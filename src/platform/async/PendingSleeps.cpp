#include "PendingSleeps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QMutex>

namespace {

QMap<int, std::function<void()>> &sleeps() {
    static QMap<int, std::function<void()>> map;
    return map;
}
// Sleeps are resumed on the main thread, but a sleep may be started elsewhere.
QMutex &sleepsMutex() {
    static QMutex mutex;
    return mutex;
}

void deliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    // Deleting what was handed to deleteLater() is otherwise left to a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace PendingSleeps {

int add(std::function<void()> end) {
    QMutexLocker lock(&sleepsMutex());
    static int next = 0;
    const int id = ++next;
    sleeps().insert(id, std::move(end));
    return id;
}

void remove(int id) {
    QMutexLocker lock(&sleepsMutex());
    sleeps().remove(id);
}

int count() {
    QMutexLocker lock(&sleepsMutex());
    return int(sleeps().size());
}

void endAll() {
    if (!QCoreApplication::instance()) {
        return;
    }
    // A coroutine that sleeps again after a cancelled sleep gets another
    // round; one that never stops is left after a bounded number of rounds.
    for (int round = 0; round < 64; ++round) {
        deliverPostedEvents();
        QList<std::function<void()>> ends;
        {
            QMutexLocker lock(&sleepsMutex());
            ends = sleeps().values();
            sleeps().clear();
        }
        if (ends.isEmpty()) {
            break;
        }
        for (const auto &end : ends) {
            end();
        }
    }
    deliverPostedEvents();
}

} // namespace PendingSleeps
