/*
 * Shows meeting prompts and flash cards through one host and times them with coroutines. A meeting
 * prompt gets its countdown in meetingPrompt(), is stored and shown by present(), and is then
 * followed by a loop that publishes the fraction left and calls the timeout callback. flash() puts
 * a card in the same host without touching the stored prompt, so runFlash() can show that prompt
 * again. Cancel tokens stop superseded loops, and lifetime guards tell a resumed coroutine that
 * the controller is gone.
 */
#include "meetings/MacMeetingPromptController.h"

#include "meetings/MacMeetingCountdown.h"
#include "meetings/MacMeetingPromptHost.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

#include <algorithm>

MacMeetingPromptController::MacMeetingPromptController(MacMeetingPromptHost &host, Sleeper &sleeper,
                                                       QObject *parent)
    : QObject(parent), m_host(host), m_sleeper(sleeper) {}

MacMeetingPromptController::~MacMeetingPromptController() {
    m_hideTask.cancel();
    m_flashTask.cancel();
}

MacMeetingCountdown *MacMeetingPromptController::newCountdown() {
    if (m_countdown) {
        // deleteLater() keeps the old countdown alive until the event loop runs again, so a card
        // still on screen does not lose it in the middle of the switch.
        m_countdown->deleteLater();
    }
    m_countdown = new MacMeetingCountdown(this);
    return m_countdown;
}

void MacMeetingPromptController::present(Content content, MacMeetingPrompt prompt) {
    m_hideTask.cancel();
    // The previous loop keeps its cancelled token; the next loop needs a fresh one or it would
    // stop at its first tick.
    m_hideTask = CancelToken();
    m_content = std::move(content);
    // A new id for each showing tells two prompts for the same meeting apart, which their equal
    // content cannot.
    prompt.id = QUuid::createUuid();
    m_promptID = prompt.id;
    m_prompt = prompt;
    m_host.showPrompt(prompt);
}

MacMeetingPrompt MacMeetingPromptController::meetingPrompt(MacMeetingPrompt::Card card,
                                                           const MacMeetingApp &meeting) {
    MacMeetingPrompt prompt;
    prompt.card = card;
    prompt.meeting = meeting;
    prompt.glow = MacMeetingPrompt::Glow::breathe;
    prompt.countdown = newCountdown();
    return prompt;
}

void MacMeetingPromptController::showDetected(const MacMeetingApp &meeting, DetectedActions actions) {
    MacMeetingPrompt prompt = meetingPrompt(MacMeetingPrompt::Card::detected, meeting);
    prompt.hasPeek = true;
    prompt.detectedActions = actions;
    // Read before the prompt is moved away. The loop may start only after present(), which renews
    // m_hideTask and sets the m_content that the loop compares itself with.
    const QPointer<MacMeetingCountdown> countdown = prompt.countdown;
    present({Content::Kind::detected, meeting}, std::move(prompt));
    runDetectedCountdown(m_hideTask, meeting, countdown, std::move(actions));
}

void MacMeetingPromptController::showEnded(const MacMeetingApp &meeting, MacRecordingSession *recording,
                                           EndedActions actions) {
    MacMeetingPrompt prompt = meetingPrompt(MacMeetingPrompt::Card::ended, meeting);
    prompt.recording = recording;
    prompt.endedActions = actions;
    const QPointer<MacMeetingCountdown> countdown = prompt.countdown;
    present({Content::Kind::ended, meeting}, std::move(prompt));
    // m_promptID is the id present() has just assigned; the loop uses it to see whether its own
    // prompt is the one shown.
    runEndedCountdown(m_hideTask, meeting, m_promptID, countdown, std::move(actions));
}

void MacMeetingPromptController::dismiss() {
    m_hideTask.cancel();
    m_content.reset();
    if (m_promptID) {
        m_host.dismissPrompt(*m_promptID);
    }
    // Clearing the stored prompt also keeps a running flash from bringing it back when it expires.
    m_promptID.reset();
    m_prompt.reset();
}

QCoro::Task<bool> MacMeetingPromptController::nextTick(CancelToken cancel,
                                                       std::chrono::milliseconds duration) {
    LifetimeGuard alive(this);
    bool cancelled = false;
    try {
        QCoro::Task<void> waiting = m_sleeper.sleep(duration, cancel);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        cancelled = true;
    }
    // The sleep may end normally although the token was cancelled meanwhile, so the token is asked
    // again after waking.
    co_return !cancelled && !cancel.isCancelled() && alive.isAlive();
}

QCoro::Task<void> MacMeetingPromptController::runDetectedCountdown(CancelToken cancel, MacMeetingApp meeting,
                                                                   QPointer<MacMeetingCountdown> countdown,
                                                                   DetectedActions actions) {
    LifetimeGuard alive(this);
    const Content mine{Content::Kind::detected, meeting};
    // Without holds, 20 s at 0.25 s a tick makes 80 ticks; the first one publishes 19.75 / 20 =
    // 0.9875.
    double left = detectedSeconds;
    while (true) {
        QCoro::Task<bool> ticking = nextTick(cancel, tickInterval);
        const bool ticked = co_await std::move(ticking);
        // While the loop slept, the prompt may have been dismissed or replaced; then the loop ends
        // without calling the timeout. The guard is tested before any member is read.
        if (!ticked || !alive || m_content != mine) {
            co_return;
        }
        if (!m_host.isPointerOverOverlay() && !m_host.isNotchPeeking()) {
            // This is tickInterval in seconds, written out here and in runEndedCountdown(): change
            // all three together. On a held tick `left` stays as it is but the loop goes on.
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
    // The timeout callback may destroy the controller, so the guard is tested again before
    // dismiss().
    if (alive) {
        dismiss();
    }
}

QCoro::Task<void> MacMeetingPromptController::runEndedCountdown(CancelToken cancel, MacMeetingApp meeting,
                                                                std::optional<QUuid> id,
                                                                QPointer<MacMeetingCountdown> countdown,
                                                                EndedActions actions) {
    LifetimeGuard alive(this);
    const Content mine{Content::Kind::ended, meeting};
    double left = endedSeconds;
    while (true) {
        QCoro::Task<bool> ticking = nextTick(cancel, tickInterval);
        const bool ticked = co_await std::move(ticking);
        if (!ticked || !alive || m_content != mine || m_promptID != id) {
            co_return;
        }
        if (!m_host.isPointerOverOverlay()) {
            // While dictation is busy `shown` is empty and cannot equal the id of this prompt, so
            // the time holds, just as it does when a flash card has the slot.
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
    // Unlike the detected loop, this one does not call dismiss() after the callback.
    if (actions.timeout) {
        actions.timeout();
    }
}

void MacMeetingPromptController::flashSaved(MacMeetingPrompt::Glow glow) {
    MacMeetingPrompt prompt;
    prompt.card = MacMeetingPrompt::Card::saved;
    prompt.glow = glow;
    flash(std::move(prompt));
}

void MacMeetingPromptController::flashRecordingStarted(MacRecordingSession *recording,
                                                       MacMeetingPrompt::Glow glow) {
    MacMeetingPrompt prompt;
    prompt.card = MacMeetingPrompt::Card::recordingStarted;
    prompt.glow = glow;
    prompt.recording = recording;
    flash(std::move(prompt));
}

void MacMeetingPromptController::flash(MacMeetingPrompt prompt) {
    // Flash cards are notch cards: where no notch shows them they would only
    // push the meeting prompt aside unseen.
    if (!m_host.canUseNotch()) {
        return;
    }
    // A newer flash card cancels the timer of the older one, so the new card gets its full 2.5 s.
    m_flashTask.cancel();
    m_flashTask = CancelToken();
    prompt.id = QUuid::createUuid();
    prompt.notchOnly = true;
    m_host.showPrompt(prompt);
    runFlash(m_flashTask, prompt.id);
}

QCoro::Task<void> MacMeetingPromptController::runFlash(CancelToken cancel, QUuid id) {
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
