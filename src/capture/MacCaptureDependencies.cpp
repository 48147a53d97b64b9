#include "MacCaptureDependencies.h"

#include "capture/MacSleepWatcher.h"
#include "platform/async/Clock.h"
#include "platform/audio/AacFileWriter.h"
#include "platform/audio/PulseAudioDevices.h"
#include "platform/audio/PulseCaptureStream.h"
#include "platform/defaults/JsonFileDefaults.h"

MacCaptureDependencies MacCaptureDependencies::system() {
    MacCaptureDependencies dependencies;
    dependencies.devices = &PulseAudioDevices::shared();
    dependencies.defaults = &JsonFileDefaults::standard();
    dependencies.sleep = &MacSleepWatcher::system();
    dependencies.makeStream = [] {
        return std::make_shared<PulseCaptureStream>();
    };
    dependencies.makeWriter = [](const QString &path) {
        return std::make_unique<AacFileWriter>(path.toStdString(), MacMeetingAudioSink::sampleRate, 64000);
    };
    dependencies.hostClock = &MacMeetingAudioSink::hostClockSeconds;
    dependencies.clock = &SystemClock::shared();
    return dependencies;
}
