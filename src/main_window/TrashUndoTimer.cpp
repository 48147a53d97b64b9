/*
 * Runs one coroutine per start(): it sleeps, polls while the pointer hovers, then emits. A restart
 * or stop cancels that run's token, so the older run returns without clearing m_running for the
 * newer one.
 */
#include "main_window/TrashUndoTimer.h"

#include "platform/async/Sleeper.h"

#include <QPointer>

TrashUndoTimer::TrashUndoTimer(Sleeper &sleeper, QObject *parent) : QObject(parent), m_sleeper(sleeper) {}

TrashUndoTimer::~TrashUndoTimer() {
    m_cancel.cancel();
}

void TrashUndoTimer::start(const QUuid &noteID) {
    m_cancel.cancel();
    m_cancel = CancelToken();
    m_hovering = false;
    m_running = true;
    auto running = run(noteID, m_cancel);
    Q_UNUSED(running);
}

void TrashUndoTimer::stop() {
    m_cancel.cancel();
    m_running = false;
}

QCoro::Task<void> TrashUndoTimer::run(QUuid noteID, CancelToken cancel) {
    // The timer can be destroyed while a sleep is pending, so after each wait the code goes
    // through self and a local sleeper reference.
    QPointer<TrashUndoTimer> self(this);
    Sleeper &sleeper = m_sleeper;
    try {
        auto waiting = sleeper.sleep(firstDelay, cancel);
        co_await std::move(waiting);
    } catch (...) {
        // A cancelled or failed sleep ends the wait early; the checks below decide.
    }
    while (self && !cancel.isCancelled() && self->m_hovering) {
        try {
            auto polling = sleeper.sleep(hoverPoll, cancel);
            co_await std::move(polling);
        } catch (...) {
        }
    }
    if (!self || cancel.isCancelled()) {
        co_return;
    }
    self->m_running = false;
    // m_running is cleared first, so a slot may call start() again.
    Q_EMIT self->dismissed(noteID);
}
