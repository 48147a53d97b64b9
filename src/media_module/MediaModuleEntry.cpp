// The entry of the media module: the one place that makes the objects built
// on FFmpeg and Qt Multimedia. Linked into corvane-media.so, which the app
// opens on first use, or straight into a test or tool.
#include "capture/MacFilePlayer.h"
#include "note/QtMediaPlayback.h"
#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioConverter.h"
#include "platform/media/MediaModule.h"

#include <dlfcn.h>

namespace {

AudioFileWriter *openAacWriter(const std::string &path, int sampleRate, int bitRate) {
    return new AacFileWriter(path, sampleRate, bitRate);
}

AudioConversion *makeConverter(const CaptureFormat &input, int outputRate) {
    return new AudioConverter(input, outputRate);
}

MacAudioPlayer *openFilePlayer(const QString &path) {
    return new MacFilePlayer(path);
}

MediaPlayback *openPlayback(const QUrl &url) {
    return new QtMediaPlayback(url);
}

void *librarySymbol(const char *name) {
    // This object's own scope: the module and the libraries it needs.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<const void *>(&librarySymbol), &self) == 0 || !self.dli_fname) {
        return nullptr;
    }
    void *handle = ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        return ::dlsym(RTLD_DEFAULT, name); // linked into the program itself
    }
    void *symbol = ::dlsym(handle, name);
    ::dlclose(handle); // only drops the reference RTLD_NOLOAD took
    return symbol;
}

const MediaModuleFunctions kFunctions{
    &openAacWriter, &makeConverter, &openFilePlayer, &openPlayback, &librarySymbol,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const MediaModuleFunctions *corvane_media_module() {
    return &kFunctions;
}
