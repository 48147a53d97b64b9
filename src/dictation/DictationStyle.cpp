/*
 * Gives the display name of a dictation style, looked up by key together with an English text.
 */
#include "dictation/DictationStyle.h"

#include "services/L10n.h"

QString DictationStyles::title(DictationStyle style) {
    return style == DictationStyle::pill
               ? L10n::text(QStringLiteral("mac.dictation.settings.style.pill"), QStringLiteral("Pill"))
               : L10n::text(QStringLiteral("mac.dictation.settings.style.notch"), QStringLiteral("Notch"));
}
