/*
 * Turns the kind of a failed check into a localised sentence, looked up at each call, and into a
 * fixed literal that what() returns without allocating.
 */
#include "home/HomeDataError.h"

#include "services/L10n.h"

HomeDataError::HomeDataError(Kind kind) : m_kind(kind) {}

QString HomeDataError::localizedDescription() const {
    switch (m_kind) {
    case Kind::missingAudio:
        return L10n::text(QStringLiteral("mac.home.error.missingAudio"),
                          QStringLiteral("The saved audio file could not be found."));
    case Kind::unsynced:
        return L10n::text(
            QStringLiteral("mac.home.error.unsynced"),
            QStringLiteral("This note hasn’t finished syncing. Refresh your notes and try again."));
    }
    // Reached only when m_kind holds a number outside its enum.
    return {};
}

const char *HomeDataError::what() const noexcept {
    return m_kind == Kind::missingAudio ? "HomeDataError.missingAudio" : "HomeDataError.unsynced";
}
