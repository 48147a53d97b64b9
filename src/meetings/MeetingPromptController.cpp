/*
 * Shows meeting prompts and short flash cards through the host and times them with coroutines. A
 * meeting prompt is remembered in m_content, m_promptID and m_prompt; a flash only borrows the
 * host, so the remembered prompt can be shown again after it. m_hideTask cancels the countdown of
 * the current prompt and m_flashTask the wait of the current flash, independently of each other.
 * After each wait the coroutines check that the controller still lives and that the card is still
 * theirs.
 */
#include "meetings/MeetingPromptController.h"

#include "meetings/MeetingCountdown.h"
#include "meetings/MeetingPromptHost.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

#include <algorithm>

MeetingPromptController::MeetingPromptController(MeetingPromptHost &host, Sleeper &sleeper, QObject *parent)
    : QObject(parent), m_host(host), m_sleeper(sleeper) {}

MeetingPromptController::~MeetingPromptController() {
    m_hideTask.cancel();
    m_flashTask.cancel();
}

MeetingCountdown *MeetingPromptController::newCountdown() {
    // deleteLater() keeps the old countdown valid until control is back in the event loop;
    // QPointers to it then turn null.
    if (m_countdown) {
        m_countdown->deleteLater();
    }
    m_countdown = new MeetingCountdown(this);
    return m_countdown;
}

void MeetingPromptController::present(Content content, MeetingPrompt prompt) {
    // The old countdown is stopped first, and the fresh token is the one the caller hands to the
    // new countdown. m_prompt must be the copy with the new id, since runFlash() shows it again
    // under that id.
    m_hideTask.cancel();
    m_hideTask = CancelToken();
    m_content = std::move(content);
    prompt.id = QUuid::createUuid();
    m_promptID = prompt.id;
    m_prompt = prompt;
    m_host.showPrompt(prompt);
}

MeetingPrompt MeetingPromptController::meetingPrompt(MeetingPrompt::Card card, const MeetingApp &meeting) {
    MeetingPrompt prompt;
    prompt.card = card;
    prompt.meeting = meeting;
    prompt.glow = MeetingPrompt::Glow::breathe;
    prompt.countdown = newCountdown();
    return prompt;
}

void MeetingPromptController::showDetected(const MeetingApp &meeting, DetectedActions actions) {
    MeetingPrompt prompt = meetingPrompt(MeetingPrompt::Card::detected, meeting);
    prompt.hasPeek = true;
    prompt.detectedActions = actions;
    // Taken out before the prompt is moved away.
    const QPointer<MeetingCountdown> countdown = prompt.countdown;
    present({Content::Kind::detected, meeting}, std::move(prompt));
    // The task isn't awaited: QCoro starts it at once and it runs on after this method returns.
    runDetectedCountdown(m_hideTask, meeting, countdown, std::move(actions));
}

void MeetingPromptController::showEnded(const MeetingApp &meeting, RecordingSession *recording,
                                        EndedActions actions) {
    MeetingPrompt prompt = meetingPrompt(MeetingPrompt::Card::ended, meeting);
    prompt.recording = recording;
    prompt.endedActions = actions;
    const QPointer<MeetingCountdown> countdown = prompt.countdown;
    present({Content::Kind::ended, meeting}, std::move(prompt));
    runEndedCountdown(m_hideTask, meeting, m_promptID, countdown, std::move(actions));
}

// Clearing m_content also keeps a running flash from bringing the prompt back. A second call finds
// no id and leaves the host alone.
void MeetingPromptController::dismiss() {
    m_hideTask.cancel();
    m_content.reset();
    if (m_promptID) {
        m_host.dismissPrompt(*m_promptID);
    }
    m_promptID.reset();
    m_prompt.reset();
}

// True only when the full wait passed without cancellation and the controller still exists. The
// token is checked again after the sleep, as it may be cancelled before the coroutine resumes.
QCoro::Task<bool> MeetingPromptController::nextTick(CancelToken cancel, std::chrono::milliseconds duration) {
    LifetimeGuard alive(this);
    bool cancelled = false;
    try {
        QCoro::Task<void> waiting = m_sleeper.sleep(duration, cancel);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        cancelled = true;
    }
    co_return !cancelled && !cancel.isCancelled() && alive.isAlive();
}

// The arguments are taken by value because references to the caller's objects could dangle after
// the first suspension.
QCoro::Task<void> MeetingPromptController::runDetectedCountdown(CancelToken cancel, MeetingApp meeting,
                                                                QPointer<MeetingCountdown> countdown,
                                                                DetectedActions actions) {
    LifetimeGuard alive(this);
    const Content mine{Content::Kind::detected, meeting};
    double left = detectedSeconds;
    while (true) {
        QCoro::Task<bool> ticking = nextTick(cancel, tickInterval);
        const bool ticked = co_await std::move(ticking);
        if (!ticked || !alive || m_content != mine) {
            co_return;
        }
        // The time left stands still while the pointer is on the overlay or the notch peeks, but
        // the ticks go on. The 0.25 is not derived from tickInterval, so changing that interval
        // alone changes how long the prompt stays.
        if (!m_host.isPointerOverOverlay() && !m_host.isNotchPeeking()) {
            left -= 0.25;
        }
        if (countdown) {
            countdown->setRemaining(std::max(left / detectedSeconds, 0.0));
        }
        if (left <= 0) {
            break;
        }
    }
    if (actions.timeout) {
        actions.timeout();
    }
    // The callback could delete the controller, so this is checked again before members are used.
    if (alive) {
        dismiss();
    }
}

QCoro::Task<void> MeetingPromptController::runEndedCountdown(CancelToken cancel, MeetingApp meeting,
                                                             std::optional<QUuid> id,
                                                             QPointer<MeetingCountdown> countdown,
                                                             EndedActions actions) {
    LifetimeGuard alive(this);
    const Content mine{Content::Kind::ended, meeting};
    double left = endedSeconds;
    while (true) {
        QCoro::Task<bool> ticking = nextTick(cancel, tickInterval);
        const bool ticked = co_await std::move(ticking);
        // The id is compared too, so a newer ended card for the same meeting isn't mistaken for
        // this one.
        if (!ticked || !alive || m_content != mine || m_promptID != id) {
            co_return;
        }
        if (!m_host.isPointerOverOverlay()) {
            // While dictation is busy this is empty, and while a flash is up it is the flash's id;
            // neither equals id, so the countdown pauses until this card is showing again.
            const std::optional<QUuid> shown =
                m_host.isDictationIdle() ? m_host.promptID() : std::optional<QUuid>();
            if (shown == id) {
                left = std::max(left - 0.25, 0.0);
            }
        }
        if (countdown) {
            countdown->setRemaining(left / endedSeconds);
        }
        if (left <= 0) {
            break;
        }
    }
    if (actions.timeout) {
        actions.timeout();
    }
}

void MeetingPromptController::flashSaved(MeetingPrompt::Glow glow) {
    MeetingPrompt prompt;
    prompt.card = MeetingPrompt::Card::saved;
    prompt.glow = glow;
    flash(std::move(prompt));
}

void MeetingPromptController::flashRecordingStarted(RecordingSession *recording, MeetingPrompt::Glow glow) {
    MeetingPrompt prompt;
    prompt.card = MeetingPrompt::Card::recordingStarted;
    prompt.glow = glow;
    prompt.recording = recording;
    flash(std::move(prompt));
}

void MeetingPromptController::flash(MeetingPrompt prompt) {
    // Flash cards are notch cards: where no notch shows them they would only
    // push the meeting prompt aside unseen.
    if (!m_host.canUseNotch()) {
        return;
    }
    // The earlier flash then ends without dismissing anything, so its wait can't cut the new card
    // short.
    m_flashTask.cancel();
    m_flashTask = CancelToken();
    prompt.id = QUuid::createUuid();
    prompt.notchOnly = true;
    m_host.showPrompt(prompt);
    runFlash(m_flashTask, prompt.id);
}

QCoro::Task<void> MeetingPromptController::runFlash(CancelToken cancel, QUuid id) {
    LifetimeGuard alive(this);
    QCoro::Task<bool> waiting = nextTick(cancel, flashDuration);
    const bool expired = co_await std::move(waiting);
    if (!expired || !alive) {
        co_return;
    }
    if (m_host.promptID() != std::optional<QUuid>(id)) {
        // Someone else took the slot meanwhile: leave it to them.
        co_return;
    }
    m_host.dismissPrompt(id);
    // The meeting prompt that was underneath comes back as it was (same id),
    // so its countdown carries on.
    if (m_content && m_prompt) {
        m_host.showPrompt(*m_prompt);
    }
}
