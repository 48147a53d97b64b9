#pragma once

#include "dictation_ui/DictationOverlayState.h"

#include <QString>
#include <optional>

// The texts the pill and the notch show, shared with their size rules.
class DictationOverlayTexts {
public:
    // Offline first, then "Hold <key>" when the shortcut is installed, else the set-up hint.
    static QString idleHint(const DictationOverlayState &state);
    // The pill's one-line account of what it shows (its accessible value).
    static QString statusText(const DictationOverlayState &state);
    static QString pastedHeadline(const std::optional<QString> &appName);
    // Title line of the notch's detail card and result row.
    static QString notchHeadline(const DictationOverlayState &state);
    static QString transcribing();
    static QString holdToDictate();
    static QString keycapLabel(DictationShortcut::Key key);
    static bool readyToDictate(const DictationOverlayState &state);
    // The notch opens its detail card: a failure, an unpasted result, a result stopped at the limit.
    static bool showsDetailCard(const DictationOverlayState &state) { return state.showsMessage(); }
};
