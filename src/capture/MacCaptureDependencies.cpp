/*
 * Wires capture to the real platform services. Devices, defaults, sleep watcher and clock are
 * shared objects taken by address, while streams and writers come from factories, so every call to
 * one of those makes a new object.
 */
#include "MacCaptureDependencies.h"

#include "capture/MacSleepWatcher.h"
#include "platform/async/Clock.h"
#include "platform/audio/PulseAudioDevices.h"
#include "platform/audio/PulseCaptureStream.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/media/MediaModule.h"

MacCaptureDependencies MacCaptureDependencies::system() {
    MacCaptureDependencies dependencies;
    dependencies.devices = &PulseAudioDevices::shared();
    dependencies.defaults = &JsonFileDefaults::standard();
    dependencies.sleep = &MacSleepWatcher::system();
    dependencies.makeStream = [] {
        return std::make_shared<PulseCaptureStream>();
    };
    // The rate is the sink's own constant, so file and sink agree on it.
    dependencies.makeWriter = [](const QString &path) {
        return MediaModule::openAacWriter(path, MacMeetingAudioSink::sampleRate, 64000);
    };
    dependencies.hostClock = &MacMeetingAudioSink::hostClockSeconds;
    dependencies.clock = &SystemClock::shared();
    return dependencies;
}
