#include "ProcessingWatch.h"

#include "library/Note.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "platform/store/StoreBus.h"
#include "platform/store/StoreContext.h"

#include <QTimer>

ProcessingWatch::ProcessingWatch(Sleeper &sleeper, Reconcile reconcile, QObject *parent)
    : QObject(parent), m_sleeper(sleeper), m_reconcile(std::move(reconcile)) {
    Q_ASSERT(m_reconcile);
    // Uploads, imports and reconciliations all end in a save: each may have
    // started or ended a note's processing.
    connect(StoreBus::instance(), &StoreBus::didSave, this, [this](StoreContainer *container) {
        if (m_library && container == m_library.data()) {
            checkSoon();
        }
    });
}

ProcessingWatch::~ProcessingWatch() {
    m_wait.cancel();
}

void ProcessingWatch::watch(QSharedPointer<StoreContainer> library) {
    if (library == m_library) {
        return;
    }
    m_library = std::move(library);
    m_processing.clear();
    m_step = 0;
    stopWaiting();
    check();
}

void ProcessingWatch::checkSoon() {
    // Several saves in a row are read once, after the last.
    if (m_checkQueued) {
        return;
    }
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        check();
    });
}

void ProcessingWatch::check() {
    const QSet<QString> now = m_library ? processingNotes(m_library) : QSet<QString>();
    if (now.isEmpty()) {
        m_processing.clear();
        m_step = 0;
        stopWaiting();
        return;
    }
    // Another note began processing: its result is first looked for soon.
    if (!(now - m_processing).isEmpty()) {
        m_step = 0;
        stopWaiting();
    }
    m_processing = now;
    if (m_waiting) {
        return;
    }
    const std::chrono::seconds wait = waits[std::min(m_step, waits.size() - 1)];
    m_step = std::min(m_step + 1, waits.size() - 1);
    m_waiting = true;
    m_wait = CancelToken();
    waitThenReconcile(wait, m_wait);
}

void ProcessingWatch::stopWaiting() {
    if (m_waiting) {
        m_wait.cancel();
        m_waiting = false;
    }
}

QCoro::Task<void> ProcessingWatch::waitThenReconcile(std::chrono::seconds wait, CancelToken cancel) {
    LifetimeGuard alive(this);
    try {
        auto waiting = m_sleeper.sleep(wait, cancel);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        co_return;
    }
    if (!alive || cancel.isCancelled()) {
        co_return;
    }
    m_waiting = false;
    // The reconciliation's end (or its save) reads the library again.
    m_reconcile();
}

QSet<QString> ProcessingWatch::processingNotes(const QSharedPointer<StoreContainer> &library) {
    QSet<QString> ids;
    if (!library) {
        return ids;
    }
    try {
        StoreContext context(library);
        const Store::FetchDescriptor processing(
            Store::Predicate::equals(QStringLiteral("processingStatus"), processingStatus) &&
            Store::Predicate::isNotNull(QStringLiteral("serverNoteId")) &&
            Store::Predicate::isNotTrue(QStringLiteral("isTrashed")));
        for (const Note *note : context.fetch<Note>(processing)) {
            ids.insert(note->serverNoteId().value_or(QString()));
        }
    } catch (const std::exception &) {
        // An unreadable library has nothing to wait for now; the next save reads it again.
        ids.clear();
    }
    return ids;
}
