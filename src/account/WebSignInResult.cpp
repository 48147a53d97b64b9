/*
 * Gives text forms for a sign-in result and its failure reason. The kind alone selects the form,
 * so fields that belong to another kind are not shown; a cancelled result is just "cancelled".
 */
#include "WebSignInResult.h"

QString rawValue(WebSignInFailure failure) {
    switch (failure) {
    case WebSignInFailure::serverError:
        return QStringLiteral("serverError");
    case WebSignInFailure::invalidRequest:
        return QStringLiteral("invalidRequest");
    case WebSignInFailure::unexpectedCallback:
        return QStringLiteral("unexpectedCallback");
    case WebSignInFailure::browserUnavailable:
        return QStringLiteral("browserUnavailable");
    }
    // Only a value outside the enumerators gets here, and it yields a null string.
    return {};
}

QString describe(const WebSignInResult &result) {
    switch (result.kind) {
    case WebSignInResult::Kind::code:
        // The two-argument form replaces both places in one pass, leaving any "%2" within the code
        // untouched.
        return QStringLiteral("code(%1, %2)").arg(result.code, result.codeVerifier);
    case WebSignInResult::Kind::failed:
        return QStringLiteral("failed(%1)").arg(rawValue(result.failure));
    case WebSignInResult::Kind::cancelled:
        return QStringLiteral("cancelled");
    case WebSignInResult::Kind::discarded:
        return QStringLiteral("discarded");
    case WebSignInResult::Kind::superseded:
        return QStringLiteral("superseded");
    }
    return {};
}
