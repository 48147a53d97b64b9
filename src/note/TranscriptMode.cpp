/*
 * Maps the two transcript modes to their raw names and localised titles, and raw names back to
 * modes.
 */
#include "note/TranscriptMode.h"

#include "services/L10n.h"

QString TranscriptMode::rawValue(Value mode) {
    return mode == Timeline ? QStringLiteral("Timeline") : QStringLiteral("Continuous");
}

std::optional<TranscriptMode::Value> TranscriptMode::fromRawValue(const QString &raw) {
    // Compares with the names rawValue gives, so both directions agree. The match is exact:
    // "timeline" in lower case gives nullopt.
    for (const Value mode : allCases()) {
        if (rawValue(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

QString TranscriptMode::title(Value mode) {
    return L10n::text(mode == Timeline ? QStringLiteral("noteDetails.transcript.timeline")
                                       : QStringLiteral("noteDetails.transcript.full"));
}
