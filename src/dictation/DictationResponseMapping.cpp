/*
 * Checks a server record before copying anything: status first, then text, date and duration, so a
 * record with several faults throws for the first of them. The new entry takes its id from the
 * request, and each destination field the server left out falls back to the request's value.
 */
#include "dictation/DictationResponseMapping.h"

#include "backend/DictationAPIError.h"
#include "dictation/DictationError.h"
#include "platform/json/Rfc3339.h"

#include <cmath>

namespace DictationResponseMapping {

DictationEntry entry(const DictationResponse &response, const DictationRequest &request) {
    if (response.status.toLower() != QStringLiteral("completed")) {
        throw DictationAPIError::incomplete(response.status);
    }
    const QString cleaned = response.cleanedText.value_or(QString()).trimmed();
    const QString raw = response.text.value_or(QString()).trimmed();
    // The cleaned text wins unless it is blank after trimming: cleaned "  " with raw " hi " gives
    // "hi".
    const QString transcript = cleaned.isEmpty() ? raw : cleaned;
    if (transcript.isEmpty()) {
        throw DictationError(DictationError::Code::noSpeech);
    }
    const auto createdAt = Rfc3339::parse(response.createdAt);
    if (!createdAt) {
        throw DictationAPIError(DictationAPIError::Kind::invalidResponse);
    }
    // The finite test is needed as well as the sign test, because NaN compares false with 0 and
    // would pass `< 0`.
    if (!std::isfinite(response.durationInSeconds) || response.durationInSeconds < 0) {
        throw DictationAPIError(DictationAPIError::Kind::invalidResponse);
    }

    DictationEntry e;
    // The request id is the same on a retry, which lets the session replace an entry by id; the
    // server's own id goes to serverID.
    e.id = request.id;
    e.createdAt = *createdAt;
    e.duration = response.durationInSeconds;
    e.text = transcript;
    e.language = response.language.value_or(QStringLiteral("und"));
    e.destinationApp = response.destinationApp ? response.destinationApp : request.destinationApp;
    e.simulated = false;
    e.serverID = response.id;
    e.rawText = response.text;
    e.smartFormattingApplied = response.smartFormattingApplied;
    e.totalWordsCount = response.totalWordsCount;
    if (response.recording) {
        e.recordingID = response.recording->id;
        e.recordingURI = response.recording->uri;
    }
    if (response.provider) {
        e.providerID = response.provider->id;
        e.providerSlug = response.provider->slug;
    }
    e.status = response.status;
    e.cleanedText = response.cleanedText;
    e.destinationBundleID =
        response.destinationBundleId ? response.destinationBundleId : request.destinationBundleID;
    e.destinationDomain = response.destinationDomain ? response.destinationDomain : request.destinationDomain;
    return e;
}

} // namespace DictationResponseMapping
