/*
 * Turns an error kind of the home library into two texts: a translated sentence for the user and a
 * fixed, untranslated name for what().
 */
#include "home/MacHomeDataError.h"

#include "app/services/L10n.h"

MacHomeDataError::MacHomeDataError(Kind kind) : m_kind(kind) {}

QString MacHomeDataError::localizedDescription() const {
    switch (m_kind) {
    case Kind::missingAudio:
        return L10n::text(QStringLiteral("mac.home.error.missingAudio"),
                          QStringLiteral("The saved audio file could not be found."));
    case Kind::unsynced:
        return L10n::text(
            QStringLiteral("mac.home.error.unsynced"),
            QStringLiteral("This note hasn’t finished syncing. Refresh your notes and try again."));
    }
    // Reached only if m_kind holds a value without a case above; the caller then gets an empty
    // string.
    return {};
}

const char *MacHomeDataError::what() const noexcept {
    return m_kind == Kind::missingAudio ? "MacHomeDataError.missingAudio" : "MacHomeDataError.unsynced";
}
