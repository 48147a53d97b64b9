/*
 * Guards dictation requests against a change of account.
 */
#include "APIMacDictationBackend.h"

#include "backend/MacDictationAPIError.h"

void APIMacDictationBackend::checkAccount(qint64 expected) const {
    // An accountID that was not set counts as signed out, and an empty optional differs from any
    // expected id.
    const std::optional<qint64> current = accountID ? accountID() : std::nullopt;
    if (current != expected) {
        throw MacDictationAPIError(MacDictationAPIError::Kind::signedOut);
    }
}
