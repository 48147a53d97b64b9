#pragma once

#include <QObject>
#include <QString>

// What a recording captures: the microphone alone (a voice note) or the
// microphone with all system audio (a meeting).
class MacRecordingMode {
    Q_GADGET
public:
    enum Value {
        VoiceNote,
        Meeting,
    };
    Q_ENUM(Value)

    // "Voice Note" / "Meeting": also the start of the recording's file name.
    static QString rawValue(Value mode);
    // "voice_note" / "meeting", as analytics reports the source.
    static QString analyticsSource(Value mode);
    // "Microphone only" / "Microphone + all system audio".
    static QString sourceLabel(Value mode);
    // The default title of a note recorded in this mode (string tables only).
    static QString noteTitle(Value mode);
};
