/*
 * Turns the outcome of a browser sign-in into text. The kind of the result picks the wording, and
 * a failed result nests the name of its failure, so serverError reads "failed(serverError)".
 */
#include "MacWebSignInResult.h"

QString rawValue(MacWebSignInFailure failure) {
    switch (failure) {
    case MacWebSignInFailure::serverError:
        return QStringLiteral("serverError");
    case MacWebSignInFailure::invalidRequest:
        return QStringLiteral("invalidRequest");
    case MacWebSignInFailure::unexpectedCallback:
        return QStringLiteral("unexpectedCallback");
    case MacWebSignInFailure::browserUnavailable:
        return QStringLiteral("browserUnavailable");
    }
    // Reached only when the value is none of the four cases; the caller then gets a null string.
    return {};
}

QString describe(const MacWebSignInResult &result) {
    switch (result.kind) {
    case MacWebSignInResult::Kind::code:
        // Both texts go in with one call, so a "%2" inside the code is not taken for a
        // placeholder.
        return QStringLiteral("code(%1, %2)").arg(result.code, result.codeVerifier);
    case MacWebSignInResult::Kind::failed:
        return QStringLiteral("failed(%1)").arg(rawValue(result.failure));
    case MacWebSignInResult::Kind::cancelled:
        return QStringLiteral("cancelled");
    case MacWebSignInResult::Kind::discarded:
        return QStringLiteral("discarded");
    case MacWebSignInResult::Kind::superseded:
        return QStringLiteral("superseded");
    }
    return {};
}
