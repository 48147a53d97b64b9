/*
 * Gives the display name of a Mac dictation style, looked up by key together with an English text.
 */
#include "dictation/MacDictationStyle.h"

#include "app/services/L10n.h"

QString MacDictationStyles::title(MacDictationStyle style) {
    return style == MacDictationStyle::pill
               ? L10n::text(QStringLiteral("mac.dictation.settings.style.pill"), QStringLiteral("Pill"))
               : L10n::text(QStringLiteral("mac.dictation.settings.style.notch"), QStringLiteral("Notch"));
}
