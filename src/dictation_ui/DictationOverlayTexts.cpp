/*
 * Chooses the localized strings for a state, each looked up by key with an English default. The
 * sizing rules measure strings from here, so a changed wording also changes the widths of the pill
 * and the notch. These functions keep no state and read the snapshot only.
 */
#include "DictationOverlayTexts.h"

#include "services/L10n.h"

QString DictationOverlayTexts::idleHint(const DictationOverlayState &state) {
    // Tested before the shortcut, so an installed shortcut never advertises dictation while
    // offline.
    if (!state.online) {
        return L10n::text(QStringLiteral("mac.offline.dictation"), QStringLiteral("Offline · dictation needs internet"));
    }
    if (state.shortcutReady) {
        // The key's title takes the place of %@ in the translated pattern, so translations must
        // keep that placeholder.
        return L10n::formatWithDefault(QStringLiteral("mac.dictation.pill.hold"), QStringLiteral("Hold %@"),
                                       DictationShortcut::title(state.shortcutKey));
    }
    return L10n::text(QStringLiteral("mac.dictation.pill.setUp"), QStringLiteral("Set up in Settings"));
}

QString DictationOverlayTexts::statusText(const DictationOverlayState &state) {
    using Phase = DictationOverlayState::Phase;
    switch (state.phase) {
    case Phase::Idle:
        return idleHint(state);
    case Phase::Arming:
        return L10n::text(QStringLiteral("mac.dictation.status.holdToRecord"), QStringLiteral("Hold to record…"));
    case Phase::Recording:
        return L10n::text(QStringLiteral("mac.dictation.status.listening"),
                          QStringLiteral("Listening · release to finish"));
    case Phase::Processing:
        return transcribing();
    case Phase::Result:
    // Results and failures have no fixed status; they leave the switch and return the session's
    // own message.
    case Phase::Failed:
        break;
    }
    return state.message;
}

QString DictationOverlayTexts::pastedHeadline(const std::optional<QString> &appName) {
    // A missing name and an empty one both give the plain "Pasted", which avoids a headline ending
    // in "in". The name "Notes" gives "Pasted in Notes".
    if (appName && !appName->isEmpty()) {
        return L10n::formatWithDefault(QStringLiteral("mac.dictation.notch.pastedIn"), QStringLiteral("Pasted in %@"),
                                       *appName);
    }
    return L10n::text(QStringLiteral("mac.dictation.notch.pasted"), QStringLiteral("Pasted"));
}

QString DictationOverlayTexts::notchHeadline(const DictationOverlayState &state) {
    // Failure is decided first; every other phase is read as a result. A pasted result that
    // stopped at the limit therefore still reads "Pasted", and its message carries the rest.
    if (state.phase == DictationOverlayState::Phase::Failed) {
        return state.canRetry ? L10n::text(QStringLiteral("mac.dictation.notch.failed"),
                                           QStringLiteral("Couldn’t transcribe"))
                              : L10n::text(QStringLiteral("mac.dictation.notch.unavailable"),
                                           QStringLiteral("Can’t dictate right now"));
    }
    if (state.resultPasted) {
        return pastedHeadline(state.targetAppName);
    }
    return L10n::text(QStringLiteral("mac.dictation.notch.notPasted"), QStringLiteral("Couldn’t paste"));
}

QString DictationOverlayTexts::transcribing() {
    return L10n::text(QStringLiteral("mac.dictation.status.transcribing"), QStringLiteral("Transcribing…"));
}

QString DictationOverlayTexts::holdToDictate() {
    return L10n::text(QStringLiteral("mac.dictation.notch.holdToDictate"), QStringLiteral("Hold to dictate"));
}

// These labels are not translated. Any key other than Fn reads "alt", so a further key needs its
// own case here.
QString DictationOverlayTexts::keycapLabel(DictationShortcut::Key key) {
    // The keys as Linux keyboards print them: Right Ctrl and Right Alt.
    return key == DictationShortcut::Key::Fn ? QStringLiteral("ctrl") : QStringLiteral("alt");
}

// When this is false, idleHint() gives the offline or set-up text, never "Hold", so the notch can
// use it in place of the keycap row.
bool DictationOverlayTexts::readyToDictate(const DictationOverlayState &state) {
    return state.shortcutReady && state.online;
}
