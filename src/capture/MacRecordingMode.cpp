/*
 * Maps a recording mode to fixed identifiers and to localized texts. Each method tests for Meeting
 * alone, so any other value gets the voice note result.
 */
#include "MacRecordingMode.h"

#include "app/services/L10n.h"

QString MacRecordingMode::rawValue(Value mode) {
    // Not passed through L10n, unlike the label and title below, so it stays the same in every
    // language.
    return mode == Meeting ? QStringLiteral("Meeting") : QStringLiteral("Voice Note");
}

QString MacRecordingMode::analyticsSource(Value mode) {
    return mode == Meeting ? QStringLiteral("meeting") : QStringLiteral("voice_note");
}

QString MacRecordingMode::sourceLabel(Value mode) {
    return mode == Meeting ? L10n::text(QStringLiteral("mac.recording.source.meeting"),
                                        QStringLiteral("Microphone + all system audio"))
                           : L10n::text(QStringLiteral("mac.recording.source.microphoneOnly"),
                                        QStringLiteral("Microphone only"));
}

QString MacRecordingMode::noteTitle(Value mode) {
    return L10n::text(mode == Meeting ? QStringLiteral("noteDetails.meeting")
                                      : QStringLiteral("noteDetails.title.audio"));
}
