/*
 * Builds dictation errors from a kind, with two factories that add a payload: a text for an
 * incomplete one, a status for an HTTP one. what() names the kind only, so the payload has to be
 * read separately.
 */
#include "MacDictationAPIError.h"

MacDictationAPIError::MacDictationAPIError(Kind kind) : m_kind(kind) {}

MacDictationAPIError MacDictationAPIError::incomplete(QString text) {
    MacDictationAPIError error(Kind::incomplete);
    error.m_text = std::move(text);
    return error;
}

MacDictationAPIError MacDictationAPIError::http(int status) {
    MacDictationAPIError error(Kind::http);
    error.m_status = status;
    return error;
}

// Returns string literals, which need no allocation and outlive the error object.
const char *MacDictationAPIError::what() const noexcept {
    switch (m_kind) {
    case Kind::incomplete:
        return "MacDictationAPIError.incomplete";
    case Kind::http:
        return "MacDictationAPIError.http";
    case Kind::signedOut:
        return "MacDictationAPIError.signedOut";
    case Kind::consentRequired:
        return "MacDictationAPIError.consentRequired";
    case Kind::invalidResponse:
        return "MacDictationAPIError.invalidResponse";
    }
    // Reached only by a value outside the listed kinds; without a default case, compilers can warn
    // when a new kind is not handled.
    return "MacDictationAPIError";
}
