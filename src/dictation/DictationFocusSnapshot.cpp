#include "DictationFocusSnapshot.h"

#include "services/L10n.h"

std::optional<QString> DictationFocusSnapshot::changeReason(const DictationFocusSnapshot &current) const {
    if (current.pid != pid) {
        return L10n::text(QStringLiteral("mac.dictation.destination.appChanged"), QStringLiteral("The active app changed."));
    }
    if (secure || current.secure) {
        return L10n::text("mac.dictation.destination.fieldProtected",
                                        "The focused field is protected.");
    }
    if (window && current.window && *window != *current.window) {
        return L10n::text("mac.dictation.destination.windowChanged",
                                        "The active window changed.");
    }
    if (element && current.element && *element != *current.element) {
        return L10n::text("mac.dictation.destination.fieldChanged",
                                        "The focused field changed.");
    }
    if (selection && current.selection && *selection != *current.selection) {
        return L10n::text("mac.dictation.destination.selectionChanged",
                                        "The cursor or selection changed.");
    }
    return std::nullopt;
}
