/*
 * Gives a failed sign-in its two texts: a sentence for the screen, looked up through L10n on each
 * call, and a fixed identifier from what(). Both depend on the stored kind alone. signInFailed
 * breaks out of each switch to the return below it, so that return also serves a value outside the
 * enum.
 */
#include "AuthenticationError.h"

#include "services/L10n.h"

// The base message stays empty because a text fixed here would keep the language of the moment the
// error was made.
AuthenticationError::AuthenticationError(Kind kind) : AppError(QString()), m_kind(kind) {}

QString AuthenticationError::localizedDescription() const {
    switch (m_kind) {
    case Kind::serverUnavailable:
        return L10n::text(
            QStringLiteral("mac.auth.error.serverUnavailable"),
            QStringLiteral("Unable to connect to Corvane. Check your internet connection and try again."));
    case Kind::signInExpired:
        return L10n::text(QStringLiteral("mac.auth.error.signInExpired"),
                          QStringLiteral("Sign-in expired. Please try again."));
    case Kind::signInUnavailable:
        return L10n::text(QStringLiteral("mac.auth.error.signInUnavailable"),
                          QStringLiteral("Sign-in is unavailable right now."));
    case Kind::tooManyAttempts:
        return L10n::text(QStringLiteral("mac.auth.error.tooManyAttempts"),
                          QStringLiteral("Too many attempts. Wait a minute and try again."));
    case Kind::accountRefused:
        return L10n::text(QStringLiteral("mac.auth.error.accountRefused"),
                          QStringLiteral("Couldn’t sign in. Contact support if this continues."));
    case Kind::signInFailed:
        break;
    }
    return L10n::text(QStringLiteral("mac.auth.error.signInFailed"),
                      QStringLiteral("Couldn’t sign in. Please try again."));
}

// Returns string literals only, so it allocates nothing, keeps its noexcept promise, and the
// pointer stays valid after the exception object is gone.
const char *AuthenticationError::what() const noexcept {
    switch (m_kind) {
    case Kind::serverUnavailable:
        return "AuthenticationError.serverUnavailable";
    case Kind::signInExpired:
        return "AuthenticationError.signInExpired";
    case Kind::signInUnavailable:
        return "AuthenticationError.signInUnavailable";
    case Kind::tooManyAttempts:
        return "AuthenticationError.tooManyAttempts";
    case Kind::accountRefused:
        return "AuthenticationError.accountRefused";
    case Kind::signInFailed:
        break;
    }
    return "AuthenticationError.signInFailed";
}
