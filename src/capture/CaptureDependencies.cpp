/*
 * Connects the capture engines to the real devices, settings and clocks. Process-wide objects are
 * lent as plain pointers that the receiver must not delete.
 */
#include "CaptureDependencies.h"

#include "capture/SleepWatcher.h"
#include "platform/async/Clock.h"
#include "platform/audio/PulseAudioDevices.h"
#include "platform/audio/PulseCaptureStream.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/media/MediaModule.h"

CaptureDependencies CaptureDependencies::system() {
    CaptureDependencies dependencies;
    dependencies.devices = &PulseAudioDevices::shared();
    dependencies.defaults = &JsonFileDefaults::standard();
    dependencies.sleep = &SleepWatcher::system();
    // Stream and writer are factories, so each call yields a fresh one; nothing is opened until an
    // engine calls them.
    dependencies.makeStream = [] {
        return std::make_shared<PulseCaptureStream>();
    };
    dependencies.makeWriter = [](const QString &path) {
        return MediaModule::openAacWriter(path, MeetingAudioSink::sampleRate, 64000);
    };
    dependencies.hostClock = &MeetingAudioSink::hostClockSeconds;
    dependencies.clock = &SystemClock::shared();
    return dependencies;
}
