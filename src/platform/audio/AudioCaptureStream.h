#pragma once

#include "platform/audio/CaptureChunk.h"

#include <QCoroTask>
#include <functional>
#include <string>

// A running capture of the microphone and, for meetings, the system's audio
// output. Chunks arrive on the stream's own capture thread; the owner keeps
// real-time work there and reaches the main thread only by posting values.
// start(), stop() and moveMicrophone() are called on the main thread.
class AudioCaptureStream {
public:
    struct Callbacks {
        // Every captured buffer, on the capture thread.
        std::function<void(const CaptureChunk &)> chunk;
        // The capture ended by itself after a successful start (a device went
        // away, the server failed); on the capture thread, at most once.
        std::function<void(const std::string &reason)> stopped;
        // System audio follows the default output; this is called (on the
        // capture thread, at most once) when it landed on a source that is not
        // an output's monitor and no output is left to move it to. System audio
        // is no longer delivered; the microphone goes on.
        std::function<void()> systemAudioLost;
    };

    struct Request {
        // Also capture what the default output plays (its monitor), following
        // the default output when it changes or goes away.
        bool systemAudio = false;
        // The microphone: the sound server's source name.
        std::string microphoneId;
        // True: the stream fails when the microphone goes away (meetings);
        // false: the server may move it and the owner moves it on (voice notes).
        bool failWhenMicrophoneGoes = true;
        int sampleRate = 48000;
    };

    virtual ~AudioCaptureStream() = default;

    // Set once, before start().
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // Connects and waits until every stream delivers. Throws AudioError.
    virtual QCoro::Task<void> start(Request request) = 0;
    // Disconnects; after it returns no callback runs any more. Never throws.
    virtual QCoro::Task<void> stop() = 0;
    // Moves the running microphone stream to another source. Throws AudioError.
    virtual QCoro::Task<void> moveMicrophone(std::string microphoneId) = 0;
};
