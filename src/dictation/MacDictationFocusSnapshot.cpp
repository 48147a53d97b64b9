/*
 * Compares a stored focus with the current one and returns a localized reason if they differ, or
 * nothing. The checks run from the app down to the selection, so the widest change is the one
 * reported.
 */
#include "MacDictationFocusSnapshot.h"

#include "dictation/DictationText.h"

std::optional<QString>
MacDictationFocusSnapshot::changeReason(const MacDictationFocusSnapshot &current) const {
    if (current.pid != pid) {
        return DictationText::localized("mac.dictation.destination.appChanged", "The active app changed.");
    }
    if (secure || current.secure) {
        return DictationText::localized("mac.dictation.destination.fieldProtected",
                                        "The focused field is protected.");
    }
    // From here on a value counts as changed only when both snapshots have it; one missing on
    // either side is no reason.
    if (window && current.window && *window != *current.window) {
        return DictationText::localized("mac.dictation.destination.windowChanged",
                                        "The active window changed.");
    }
    if (element && current.element && *element != *current.element) {
        return DictationText::localized("mac.dictation.destination.fieldChanged",
                                        "The focused field changed.");
    }
    if (selection && current.selection && *selection != *current.selection) {
        return DictationText::localized("mac.dictation.destination.selectionChanged",
                                        "The cursor or selection changed.");
    }
    return std::nullopt;
}
