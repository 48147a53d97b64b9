/*
 * Takes a one-time copy of a session's presentation and answers from that copy which prompt each
 * overlay shows and whether the message appears. A state does not follow later session changes, so
 * a new one has to be built after each.
 */
#include "MacDictationOverlayState.h"

MacDictationOverlayState MacDictationOverlayState::from(const MacDictationSession &session, bool online) {
    MacDictationOverlayState state;
    state.phase = session.visiblePhase();
    state.message = session.message();
    state.resultPasted = session.resultPasted();
    state.stoppedAtLimit = session.stoppedAtLimit();
    state.canRetry = session.canRetry();
    state.hasPendingRecording = session.hasPendingRecording();
    state.online = online;
    state.shortcutReady = session.shortcutReady();
    state.shortcutKey = session.shortcutKey();
    state.targetAppName = session.targetAppName();
    state.prompt = session.pillPrompt();
    state.hasNotchActivity = session.hasNotchActivity();
    state.recordedSeconds = session.recordedSeconds();
    return state;
}

const MacPillPrompt *MacDictationOverlayState::pillPrompt() const {
    if (phase != Phase::Idle || !prompt || prompt->notchOnly) {
        return nullptr;
    }
    // Points into this state's own optional, so the pointer is valid only while the state lives
    // and its prompt is not replaced.
    return &*prompt;
}

const MacPillPrompt *MacDictationOverlayState::notchPrompt() const {
    if (phase != Phase::Idle || !prompt || !prompt->notch) {
        return nullptr;
    }
    return &*prompt;
}

bool MacDictationOverlayState::showsMessage() const {
    if (phase == Phase::Failed) {
        return true;
    }
    // A pasted result needs no message, unless the recording was stopped at the limit.
    return phase == Phase::Result && (!resultPasted || stoppedAtLimit);
}
