// The entry of the media module: the one place that makes the objects built
// on FFmpeg and the sound server's playback. Linked into corvane-media.so,
// which the app opens on first use, or straight into a test or tool.
#include "capture/FilePlayer.h"
#include "note/EngineMediaPlayback.h"
#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioConverter.h"
#include "platform/audio/MediaPlayingTime.h"
#include "platform/media/MediaModule.h"

namespace {

AudioFileWriter *openAacWriter(const std::string &path, int sampleRate, int bitRate) {
    return new AacFileWriter(path, sampleRate, bitRate);
}

AudioConversion *makeConverter(const CaptureFormat &input, int outputRate) {
    return new AudioConverter(input, outputRate);
}

AudioPlayer *openFilePlayer(const QString &path) {
    return new FilePlayer(path);
}

MediaPlayback *openPlayback(const QUrl &url) {
    return new EngineMediaPlayback(url);
}

const MediaModuleFunctions kFunctions{
    &openAacWriter, &makeConverter, &openFilePlayer, &openPlayback, &MediaPlayingTime::read,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const MediaModuleFunctions *corvane_media_module() {
    return &kFunctions;
}
