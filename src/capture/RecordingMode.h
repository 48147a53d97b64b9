#pragma once

#include <QObject>
#include <QString>

namespace RecordingModes {
Q_NAMESPACE

// What a recording captures: the microphone alone (a voice note) or the
// microphone with all system audio (a meeting).
enum class Mode {
    VoiceNote,
    Meeting,
};
Q_ENUM_NS(Mode)

// "Voice Note" / "Meeting": also the start of the recording's file name.
QString rawValue(Mode mode);
// "voice_note" / "meeting", as analytics reports the source.
QString analyticsSource(Mode mode);
// "Microphone only" / "Microphone + all system audio".
QString sourceLabel(Mode mode);
// The default title of a note recorded in this mode (string tables only).
QString noteTitle(Mode mode);

} // namespace RecordingModes

using RecordingMode = RecordingModes::Mode;
