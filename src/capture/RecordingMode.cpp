/*
 * Turns a recording mode into its texts with one two-way test per function: Meeting gets its own
 * text, and any other value gets the voice note's.
 */
#include "RecordingMode.h"

#include "services/L10n.h"

namespace RecordingModes {

QString rawValue(Mode mode) {
    return mode == Mode::Meeting ? QStringLiteral("Meeting") : QStringLiteral("Voice Note");
}

QString analyticsSource(Mode mode) {
    return mode == Mode::Meeting ? QStringLiteral("meeting") : QStringLiteral("voice_note");
}

// Goes through L10n with an English text beside the key, unlike the two fixed strings above, which
// do not pass through L10n.
QString sourceLabel(Mode mode) {
    return mode == Mode::Meeting ? L10n::text(QStringLiteral("mac.recording.source.meeting"),
                                              QStringLiteral("Microphone + all system audio"))
                                 : L10n::text(QStringLiteral("mac.recording.source.microphoneOnly"),
                                              QStringLiteral("Microphone only"));
}

QString noteTitle(Mode mode) {
    return L10n::text(mode == Mode::Meeting ? QStringLiteral("noteDetails.meeting")
                                            : QStringLiteral("noteDetails.title.audio"));
}

} // namespace RecordingModes
