/*
 * Copies a session into a plain value and decides from that copy what the overlays may show.
 * Prompts need the idle phase and messages need a failure or a result, so the two cannot apply at
 * once.
 */
#include "DictationOverlayState.h"

#include <QFileInfo>
#include <QIcon>

DictationOverlayState DictationOverlayState::from(const DictationSession &session, bool online) {
    DictationOverlayState state;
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
    state.targetIcon = session.targetAppIcon();
    // Looked up once per snapshot, after targetIcon is set, so later readers agree on whether
    // there is an icon.
    state.hasTargetIcon = hasIcon(state.targetIcon);
    state.prompt = session.pillPrompt();
    state.hasNotchActivity = session.hasNotchActivity();
    state.recordedSeconds = session.recordedSeconds();
    return state;
}

bool DictationOverlayState::hasIcon(const QString &icon) {
    if (icon.isEmpty()) {
        return false;
    }
    // A value that is not an absolute path, a relative path included, is looked up as a theme icon
    // name.
    return QFileInfo(icon).isAbsolute() ? QFileInfo(icon).isFile() : QIcon::hasThemeIcon(icon);
}

const PillPrompt *DictationOverlayState::pillPrompt() const {
    if (phase != Phase::Idle || !prompt || prompt->notchOnly) {
        return nullptr;
    }
    // Points into this state, so it is valid only while the state lives and keeps its prompt.
    return &*prompt;
}

const PillPrompt *DictationOverlayState::notchPrompt() const {
    // notchOnly is not tested: a prompt with a notch form may suit both overlays.
    if (phase != Phase::Idle || !prompt || !prompt->notch) {
        return nullptr;
    }
    return &*prompt;
}

bool DictationOverlayState::showsMessage() const {
    if (phase == Phase::Failed) {
        return true;
    }
    return phase == Phase::Result && (!resultPasted || stoppedAtLimit);
}
