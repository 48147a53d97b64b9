/*
 * Runs the download as coroutines: start() resets the counters and launches download(), which
 * awaits the notes pages, then the conversation pages, then calls the completion callback and
 * settles the state. Errors that end the run travel up as exceptions and become a state and a text
 * in one place, outcomeOf(). A coroutine can resume after the model is destroyed, so after each
 * co_await it asks its own LifetimeGuard before it touches a member. The setters emit only on a
 * real change, and the running flag falls last, once the final state is set.
 */
#include "sync/SyncViewModel.h"

#include "account/DefaultsSessionStore.h"
#include "ask_ai/AIRepository.h"
#include "backend/APIError.h"
#include "backend/NetworkError.h"
#include "platform/async/Clock.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/defaults/Defaults.h"
#include "platform/json/Rfc3339.h"
#include "platform/store/StoreContext.h"
#include "services/L10n.h"
#include "sync/ConversationSyncStore.h"
#include "sync/NoteSyncStore.h"
#include "sync/SyncRepository.h"

// The repositories and the clock are kept as references, so whoever passes them in must keep them
// alive as long as the model.
SyncViewModel::SyncViewModel(StoreContext &modelContext, SyncRepositoryProtocol &repository,
                             AIRepositoryProtocol &aiRepository, OnSynced onSynced, Clock &clock,
                             QObject *parent)
    : QObject(parent), m_context(&modelContext), m_repository(repository), m_aiRepository(aiRepository),
      m_onSynced(std::move(onSynced)), m_clock(clock),
      m_store(std::make_unique<NoteSyncStore>(modelContext, untitledNote, clock)) {
    // An autosave in the middle of a page could commit part of it, and the rollback() in
    // downloadNotes() could then no longer undo the page as a whole.
    modelContext.setAutosaveEnabled(false);
}

SyncViewModel::SyncViewModel(StoreContext &modelContext, OnSynced onSynced, QObject *parent)
    : SyncViewModel(modelContext, std::make_unique<SyncRepository>(), std::make_unique<AIRepository>(),
                    std::move(onSynced), parent) {}

SyncViewModel::SyncViewModel(StoreContext &modelContext, std::unique_ptr<SyncRepositoryProtocol> repository,
                             std::unique_ptr<AIRepositoryProtocol> aiRepository, OnSynced onSynced,
                             QObject *parent)
    : SyncViewModel(modelContext, *repository, *aiRepository, std::move(onSynced), SystemClock::shared(),
                    parent) {
    // The references bound above stay valid: moving a unique_ptr hands over ownership and leaves
    // the object where it is.
    m_ownRepository = std::move(repository);
    m_ownAIRepository = std::move(aiRepository);
}

SyncViewModel::~SyncViewModel() {
    // A download still suspended notices this at its next check and ends.
    m_cancel.cancel();
}

// With 30 of 120 saved this gives 0.25; 12 saved against a total of 10 is capped at 1. A total of
// 0 skips the division, so an empty library stays at 0 until Success makes it 1.
double SyncViewModel::progress() const {
    if (m_totalCount && *m_totalCount > 0) {
        return std::min(1.0, double(m_savedCount) / double(*m_totalCount));
    }
    return m_state == State::Success ? 1.0 : 0.0;
}

// Idle, Failed and SessionExpired can all start again. After cancel() the old run still counts as
// running until it has unwound, so a start() in between does nothing.
void SyncViewModel::start() {
    if (m_running || m_state == State::Success) {
        return;
    }
    setState(State::Loading);
    setSavedCount(0);
    setTotalCount(std::nullopt);
    setSyncingConversations(false);
    // A token stays cancelled once cancel() was called, so reusing it would stop the new run at
    // its first check.
    m_cancel = CancelToken();
    // Taken before the first request: a note edited on the server while the pages load is then
    // later than this time.
    m_startedAt = m_clock.now();
    // Must come before the task: a QCoro task runs at once up to its first suspension, so
    // download() could already have lowered the flag by the time emplace() returns.
    setRunning(true);
    m_task.emplace(download(m_cancel));
}

// Only marks the token; the coroutine itself sets the state and the running flag as it unwinds.
// Once download() has passed its last check, a cancel no longer changes the outcome.
void SyncViewModel::cancel() {
    m_cancel.cancel();
}

// m_context is a QPointer that turns null when the context is destroyed, which is how losing the
// context counts as a cancel.
void SyncViewModel::checkCancelled(const CancelToken &cancel) const {
    if (cancel.isCancelled() || !m_context) {
        throw CancelledError();
    }
}

// The token is taken by value because m_cancel goes away with the model while this coroutine may
// still be suspended.
QCoro::Task<void> SyncViewModel::download(CancelToken cancel) {
    LifetimeGuard alive(this);
    std::exception_ptr failure;
    try {
        auto notes = downloadNotes(cancel);
        co_await std::move(notes);
        if (!alive) {
            co_return;
        }
        auto conversations = downloadConversations(cancel);
        co_await std::move(conversations);
        if (!alive) {
            co_return;
        }
        // downloadConversations() swallows a cancel like any other error, so without this check a
        // run cancelled in that phase would end as Success.
        checkCancelled(cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    if (failure) {
        const auto [state, message] = outcomeOf(failure, cancel.isCancelled() || !m_context);
        setState(state, message);
    } else {
        setSyncingConversations(false);
        // Runs before Success is published, so whoever reacts to that state finds the callback's
        // work done. The callback may destroy the model, hence the new checks of `alive` after it.
        if (m_onSynced) {
            m_onSynced(m_startedAt);
        }
        if (alive) {
            setState(State::Success);
        }
    }
    if (alive) {
        setRunning(false);
    }
}

// With 23 notes in 3 pages the saved count goes 10, 20, 23, and the loop ends at page 3 because 3
// < 4. Errors are left to download().
QCoro::Task<void> SyncViewModel::downloadNotes(CancelToken cancel) {
    LifetimeGuard alive(this);
    qint64 page = 1;
    qint64 received = 0;
    while (true) {
        checkCancelled(cancel);
        auto fetching =
            m_repository.fetchNotes(page, notesPageSize, std::nullopt, RequestContext::cancellable(cancel));
        const FetchNotesResponse response = co_await std::move(fetching);
        // Has to precede checkCancelled(), which reads a member of the model.
        alive.check();
        checkCancelled(cancel);
        if (!response.success) {
            throw APIError(APIError::Kind::serverError);
        }
        const MetaDTO &meta = response.data.meta;
        // Checked before anything is stored: a reply for another page than the one asked for would
        // be counted as this one.
        if (meta.totalCount < 0 || meta.totalPages < 0 || meta.currentPage != page) {
            throw APIError(APIError::Kind::decodingError);
        }
        try {
            m_store->upsert(response.data.items);
        } catch (...) {
            m_context->rollback();
            throw;
        }
        // Counts records, not distinct notes: one that arrives on two pages counts twice, which
        // can push the sum past the total.
        received += response.data.items.size();
        setSavedCount(received);
        setTotalCount(meta.totalCount);
        // The server's page count ends the loop, and so does an empty page:
        // a page count that keeps growing can never make this endless.
        if (meta.totalPages < page + 1 || response.data.items.isEmpty()) {
            break;
        }
        checkCancelled(cancel);
        ++page;
    }
    checkCancelled(cancel);
}

// Nothing thrown inside the try leaves this method, so the caller has to check for a cancel
// itself. The error may also mean that the model is gone, so the handler asks `alive` before it
// reads m_context.
QCoro::Task<void> SyncViewModel::downloadConversations(CancelToken cancel) {
    LifetimeGuard alive(this);
    setSyncingConversations(true);
    try {
        ConversationSyncStore store(*m_context, m_clock);
        qint64 page = 1;
        checkCancelled(cancel);
        while (true) {
            auto fetching = m_aiRepository.fetchConversations(page, conversationsPageSize,
                                                               RequestContext::cancellable(cancel));
            const AIConversationsListResponse answer = co_await std::move(fetching);
            alive.check();
            checkCancelled(cancel);
            if (!answer.success || !answer.data) {
                throw APIError(APIError::Kind::serverError);
            }
            for (const auto &item : answer.data->data) {
                store.upsert(item);
            }
            if (answer.data->pagination.totalPages < page + 1 || answer.data->data.isEmpty()) {
                break;
            }
            checkCancelled(cancel);
            ++page;
        }
    } catch (...) {
        // The conversation list is a bonus of the first download: whatever
        // stopped it, the conversations saved so far stay and the download
        // goes on to its end.
        if (alive && m_context) {
            m_context->rollback();
        }
    }
}

// The flag outranks the exception: a request broken off by a cancel may surface as a NetworkError,
// and that must end as Idle without a failure text.
std::pair<SyncViewModel::State, QString> SyncViewModel::outcomeOf(std::exception_ptr error, bool cancelled) {
    if (cancelled) {
        return {State::Idle, QString()};
    }
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return {State::Idle, QString()};
    } catch (const APIError &apiError) {
        // The one API error that trying again can't cure. The serverError and decodingError thrown
        // above get the download text below.
        if (apiError.kind() == APIError::Kind::unauthorized) {
            return {State::SessionExpired, QString()};
        }
        return {
            State::Failed,
            L10n::text(QStringLiteral("mac.sync.error.download"),
                       QStringLiteral(
                           "We couldn\u2019t finish downloading your notes. Please try again in a moment."))};
    } catch (const NetworkError &) {
        return {State::Failed,
                L10n::text(QStringLiteral("mac.sync.error.connection"),
                           QStringLiteral("Check your connection and try again. Notes already saved "
                                          "on this computer will stay here."))};
    } catch (...) {
    }
    return {State::Failed,
            L10n::text(QStringLiteral("mac.sync.error.storage"),
                       QStringLiteral(
                           "We couldn\u2019t save your notes on this computer. Check that you have enough "
                           "storage space, then try again."))};
}

// The user may have changed while the download ran; the keys come from the current session, so
// without this test the wrong account would be marked as synced.
void SyncViewModel::recordFirstSync(const DefaultsSessionStore &session, qint64 accountID,
                                    const QDateTime &downloadStartedAt) {
    if (session.userID() != accountID) {
        return;
    }
    Defaults &defaults = session.defaults();
    defaults.set(session.accountKey(QStringLiteral("last_sync_date")), Rfc3339::format(downloadStartedAt));
    defaults.set(session.accountKey(QStringLiteral("initial_sync_complete")), true);
}

// The text is compared too, so Failed with a new message still notifies. Both fields are set
// before the signals, and progress is announced because it depends on the state while no positive
// total is known.
void SyncViewModel::setState(State state, const QString &failureMessage) {
    if (m_state == state && m_failureMessage == failureMessage) {
        return;
    }
    m_state = state;
    m_failureMessage = failureMessage;
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
}

void SyncViewModel::setSavedCount(qint64 count) {
    if (m_savedCount == count) {
        return;
    }
    m_savedCount = count;
    Q_EMIT savedCountChanged();
    Q_EMIT progressChanged();
}

void SyncViewModel::setTotalCount(std::optional<qint64> count) {
    if (m_totalCount == count) {
        return;
    }
    m_totalCount = count;
    Q_EMIT totalCountChanged();
    Q_EMIT progressChanged();
}

void SyncViewModel::setSyncingConversations(bool syncing) {
    if (m_syncingConversations == syncing) {
        return;
    }
    m_syncingConversations = syncing;
    Q_EMIT syncingConversationsChanged();
}

void SyncViewModel::setRunning(bool running) {
    if (m_running == running) {
        return;
    }
    m_running = running;
    Q_EMIT isRunningChanged();
}
