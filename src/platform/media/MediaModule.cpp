/*
 * Loads the table of media functions once and wraps the raw pointers it hands out in owning ones.
 * The wrappers all go through functions(), so whichever runs first may load the module, and each
 * throws AudioError when there is none.
 */
#include "platform/media/MediaModule.h"

#include "platform/audio/AudioError.h"
#include "platform/core/ModuleLibrary.h"

#include <atomic>

// Defined only where the module's code is linked in; null in the application.
extern "C" const MediaModuleFunctions *corvane_media_module() __attribute__((weak));

namespace {

// Lets isLoaded() answer from any thread without itself causing a load.
std::atomic<bool> g_loaded{false};

} // namespace

namespace MediaModule {

const MediaModuleFunctions &functions() {
    // The static is initialised once, and other threads wait for it meanwhile. The lambda returns
    // null instead of throwing, because an exception would leave the static uninitialised and the
    // next call would load again.
    static const MediaModuleFunctions *const loaded = [] {
        const MediaModuleFunctions *opened =
            ModuleLibrary::load(corvane_media_module, MediaModule::kFileName, "corvane_media_module",
                                QStringLiteral("Media"), QStringLiteral("media"), QLibrary::ResolveAllSymbolsHint);
        g_loaded = opened != nullptr;
        return opened;
    }();
    if (!loaded) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("The audio components can’t be loaded."));
    }
    return *loaded;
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
