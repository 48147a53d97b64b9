// Title and summary regeneration of HomeViewModel.

#include "home/HomeViewModel.h"

#include "home/RecordIDs.h"
#include "home/UsableServerID.h"
#include "library/Note.h"
#include "library/NoteRepositoryProtocol.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"
#include "services/L10n.h"

namespace {

// A deleted note reads as an empty text, which regenerate never takes for a finished result.
QString watchedText(const Note *note, RegenerateType kind) {
    if (!note) {
        return QString();
    }
    return kind == RegenerateType::title ? note->title() : note->summary();
}

} // namespace

bool HomeViewModel::isRegenerating(const Note *note) const {
    return note && m_regeneratingNoteIDs.contains(note->id());
}

void HomeViewModel::setRegenerating(const QUuid &id, bool running) {
    if (RecordIDs::mark(m_regeneratingNoteIDs, id, running)) {
        Q_EMIT regeneratingNoteIDsChanged();
    }
}

// Asks the backend to regenerate, then sleeps and refreshes in turn until the watched text
// changes. Running out of attempts without a change also returns true: the result says the request
// and the refreshes went through, not that a new text arrived.
QCoro::Task<bool> HomeViewModel::regenerate(Note *target, RegenerateType kind, CancelToken cancel) {
    QPointer<Note> note(target);
    const auto serverID = note ? UsableServerID::parse(note->serverNoteId()) : std::nullopt;
    // A note that is already regenerating is turned away with the same message as an unsynced one.
    if (!note || !serverID || isRegenerating(note)) {
        setActionError(
            L10n::text(QStringLiteral("mac.home.error.regenerateUnsynced"),
                       QStringLiteral("This note must finish syncing before it can be regenerated.")));
        co_return false;
    }
    const QUuid id = note->id();
    setRegenerating(id, true);
    setActionError(std::nullopt);
    LifetimeGuard alive(this);
    Sleeper &sleeper = *m_sleeper;
    try {
        auto requesting = m_noteRepository->regenerateNote(*serverID, kind);
        co_await std::move(requesting);
        alive.check();
        // Taken before the first refresh of the loop, so each later reading is compared with the
        // same starting text.
        const QString before = watchedText(note, kind);
        for (int attempt = 0; attempt < regenerationAttempts; ++attempt) {
            auto waiting = sleeper.sleep(regenerationPollInterval, cancel);
            co_await std::move(waiting);
            alive.check();
            // The token is tested after the sleep and again after the refresh, so a cancellation
            // during either ends the loop before the next step.
            if (isCancelled(cancel)) {
                throw CancelledError();
            }
            auto refreshing = refresh(cancel);
            co_await std::move(refreshing);
            alive.check();
            if (isCancelled(cancel)) {
                throw CancelledError();
            }
            const QString after = watchedText(note, kind);
            // With "Call" at the start, an empty text keeps the polling going and "Budget call"
            // ends it.
            if (after != before && !after.isEmpty()) {
                break;
            }
        }
    } catch (...) {
        // Once the model is gone, neither the message nor the mark can be touched.
        if (!alive) {
            co_return false;
        }
        messageForError(std::current_exception(), false);
        setRegenerating(id, false);
        co_return false;
    }
    setRegenerating(id, false);
    co_return true;
}

void HomeViewModel::requestRegenerateTitle(QObject *note) {
    regenerate(qobject_cast<Note *>(note), RegenerateType::title);
}

void HomeViewModel::requestRegenerateSummary(QObject *note) {
    regenerate(qobject_cast<Note *>(note), RegenerateType::summary);
}
