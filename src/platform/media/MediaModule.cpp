#include "platform/media/MediaModule.h"

#include "platform/audio/AudioError.h"
#include "platform/core/Log.h"
#include "platform/core/ModuleLibrary.h"

#include <atomic>

// Defined only where the module's code is linked in; null in the application.
extern "C" const MediaModuleFunctions *corvane_media_module() __attribute__((weak));

namespace {

std::atomic<bool> g_loaded{false};

struct Opened {
    const MediaModuleFunctions *functions = nullptr;
    QString error;
};

Opened open() {
    if (corvane_media_module) {
        return {corvane_media_module(), {}};
    }
    const ModuleLibrary::Entry found =
        ModuleLibrary::open(MediaModule::kFileName, "corvane_media_module", QLibrary::ResolveAllSymbolsHint);
    if (!found.function) {
        return {nullptr, found.error};
    }
    using Entry = const MediaModuleFunctions *(*)();
    return {reinterpret_cast<Entry>(found.function)(), {}};
}

} // namespace

namespace MediaModule {

const MediaModuleFunctions &functions() {
    static const Opened opened = [] {
        Opened result = open();
        if (result.functions) {
            g_loaded = true;
        } else {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Media"),
                        QStringLiteral("Cannot open the media module: ") + result.error);
        }
        return result;
    }();
    if (!opened.functions) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("The audio components can’t be loaded."));
    }
    return *opened.functions;
}

bool isLoaded() {
    return g_loaded;
}

std::unique_ptr<AudioFileWriter> openAacWriter(const QString &path, int sampleRate, int bitRate) {
    return std::unique_ptr<AudioFileWriter>(functions().openAacWriter(path.toStdString(), sampleRate, bitRate));
}

std::unique_ptr<AudioConversion> makeConverter(const CaptureFormat &input, int outputRate) {
    return std::unique_ptr<AudioConversion>(functions().makeConverter(input, outputRate));
}

std::optional<double> playingTime(const QString &path) {
    return functions().playingTime(path);
}

} // namespace MediaModule
