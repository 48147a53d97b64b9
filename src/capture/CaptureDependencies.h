#pragma once

#include "capture/MeetingAudioSink.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class AudioCaptureStream;
class AudioDevices;
class AudioFileWriter;
class Clock;
class Defaults;
class SleepWatcher;

// What the capture engines work with; system() gives the real ones and tests
// put doubles in their place.
struct CaptureDependencies {
    AudioDevices *devices = nullptr;
    // Holds the user's microphone choice ("mac.recording.microphoneID").
    Defaults *defaults = nullptr;
    SleepWatcher *sleep = nullptr;
    // A new, unstarted capture stream.
    std::function<std::shared_ptr<AudioCaptureStream>()> makeStream;
    // Opens the recording file; throws AudioError.
    std::function<std::unique_ptr<AudioFileWriter>(const QString &path)> makeWriter;
    // The monotonic clock the sink and the chunk times share.
    MeetingAudioSink::Clock hostClock;
    // Wall time, for the restart window.
    const Clock *clock = nullptr;
    // How long a stopped capture waits for the device list to catch up before
    // it decides whether its microphone went away (the server reports the two
    // on separate connections, in either order).
    std::chrono::milliseconds deviceSettleDelay{300};

    static CaptureDependencies system();
};
