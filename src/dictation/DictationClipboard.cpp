/*
 * Lends the clipboard to dictated text and then gives back the earlier contents. A write takes a
 * snapshot and notes the backend's change count; scheduling the restore copies both into pending
 * fields and starts a wait, which a read by the paste target can replace with one that ends
 * sooner. At the end the change count decides whether the clipboard still holds the dictated text,
 * and the generation number lets just the latest wait finish.
 */
#include "DictationClipboard.h"

#include "platform/async/Clock.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

#include <QPointer>

DictationClipboard::DictationClipboard(ClipboardBackend &backend, const Clock &clock, Sleeper &sleeper,
                                       QObject *parent)
    : QObject(parent), m_backend(backend), m_clock(clock), m_sleeper(sleeper) {
    m_backend.setReadHandler([self = QPointer(this)] {
        if (self) {
            self->targetRead();
        }
    });
}

DictationClipboard::WriteResult DictationClipboard::write(const QString &text) {
    cancelRestore();
    // An unchanged count means the dictated text is still there, so a second write keeps the first
    // snapshot; a new one would save the dictation as the user's contents.
    if (!m_saved || !m_writtenChange || m_backend.changeCount() != *m_writtenChange) {
        std::optional<QList<ClipboardItem>> snapshot = m_backend.snapshot();
        if (!snapshot) {
            // Replacing it would lose it: what the user copied stays.
            m_saved.reset();
            m_writtenChange.reset();
            return WriteResult::LeftAlone;
        }
        m_saved = std::move(*snapshot);
    }
    if (m_backend.writeConcealedText(text)) {
        m_writtenChange = m_backend.changeCount();
        return WriteResult::Written;
    }
    if (m_saved) {
        m_backend.restore(*m_saved);
    }
    m_saved.reset();
    m_writtenChange.reset();
    return WriteResult::Failed;
}

void DictationClipboard::scheduleRestore() {
    if (!m_saved || !m_writtenChange) {
        return;
    }
    cancelRestore();
    m_pendingSnapshot = *m_saved;
    m_pendingChange = *m_writtenChange;
    m_restorePending = true;
    m_scheduledAt = m_clock.now();
    if (m_backend.textReadSinceWrite()) {
        startWait(restoreDelay);
    } else {
        m_waitingForRead = true;
        startWait(restoreLimit);
    }
}

void DictationClipboard::keep() {
    cancelRestore();
    m_saved.reset();
    m_writtenChange.reset();
}

void DictationClipboard::cancelRestore() {
    m_waitCancel.cancel();
    m_waitCancel = CancelToken();
    // A wait whose sleep has already ended can't be cancelled any more; the new number makes
    // finishRestore ignore it.
    ++m_generation;
    m_restorePending = false;
    m_waitingForRead = false;
    m_pendingSnapshot.clear();
}

void DictationClipboard::startWait(std::chrono::milliseconds delay) {
    m_waitCancel.cancel();
    m_waitCancel = CancelToken();
    wait(QPointer(this), &m_sleeper, delay, m_waitCancel, ++m_generation);
}

void DictationClipboard::targetRead() {
    if (!m_restorePending || !m_waitingForRead) {
        return;
    }
    m_waitingForRead = false;
    const auto elapsed = std::chrono::milliseconds(m_scheduledAt.msecsTo(m_clock.now()));
    // Keeps the restore within the limit: a read after 1000 ms waits the full 500, one after 2800
    // ms just 200, and one past 3000 ms not at all.
    startWait(std::max(std::chrono::milliseconds(0), std::min(restoreDelay, restoreLimit - elapsed)));
}

QCoro::Task<void> DictationClipboard::wait(QPointer<DictationClipboard> self, Sleeper *sleeper,
                                           std::chrono::milliseconds delay, CancelToken cancel,
                                           quint64 generation) {
    try {
        co_await sleeper->sleep(delay, cancel);
    } catch (const CancelledError &) {
        co_return;
    }
    if (self) {
        self->finishRestore(generation);
    }
}

void DictationClipboard::finishRestore(quint64 generation) {
    if (generation != m_generation || !m_restorePending) {
        return;
    }
    const QList<ClipboardItem> snapshot = m_pendingSnapshot;
    const qint64 written = m_pendingChange;
    m_saved.reset();
    m_writtenChange.reset();
    m_restorePending = false;
    m_waitingForRead = false;
    m_pendingSnapshot.clear();
    // A different count means that something else was copied meanwhile, and that stays.
    if (m_backend.changeCount() == written) {
        m_backend.restore(snapshot);
    }
}
