/*
 * Converts a transcript mode to and from its raw string and gives its translated title.
 */
#include "note/MacTranscriptMode.h"

#include "app/services/L10n.h"

QString MacTranscriptMode::rawValue(Value mode) {
    return mode == Timeline ? QStringLiteral("Timeline") : QStringLiteral("Continuous");
}

// Matches exactly, including case: "Timeline" is found, "timeline" gives nullopt, so the caller
// must choose a fallback.
std::optional<MacTranscriptMode::Value> MacTranscriptMode::fromRawValue(const QString &raw) {
    for (const Value mode : allCases()) {
        if (rawValue(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

QString MacTranscriptMode::title(Value mode) {
    return L10n::text(mode == Timeline ? QStringLiteral("noteDetails.transcript.timeline")
                                       : QStringLiteral("noteDetails.transcript.full"));
}
