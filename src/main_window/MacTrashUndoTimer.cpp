/*
 * Runs a cancellable wait for one note and then emits dismissed with its ID, holding the signal
 * back while the hovering flag is set. Starting again or stopping cancels the wait in progress,
 * which then ends without a signal.
 */
#include "main_window/MacTrashUndoTimer.h"

#include "platform/async/Sleeper.h"

#include <QPointer>

MacTrashUndoTimer::MacTrashUndoTimer(Sleeper &sleeper, QObject *parent) : QObject(parent), m_sleeper(sleeper) {}

MacTrashUndoTimer::~MacTrashUndoTimer() {
    m_cancel.cancel();
}

void MacTrashUndoTimer::start(const QUuid &noteID) {
    m_cancel.cancel();
    // A new token is needed because the old one stays cancelled for the earlier run.
    m_cancel = CancelToken();
    m_hovering = false;
    m_running = true;
    auto running = run(noteID, m_cancel);
    Q_UNUSED(running);
}

void MacTrashUndoTimer::stop() {
    m_cancel.cancel();
    m_running = false;
}

QCoro::Task<void> MacTrashUndoTimer::run(QUuid noteID, CancelToken cancel) {
    // The timer may be destroyed while the coroutine is suspended, so this guarded pointer is
    // checked before members are used again.
    QPointer<MacTrashUndoTimer> self(this);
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
    Q_EMIT self->dismissed(noteID);
}
