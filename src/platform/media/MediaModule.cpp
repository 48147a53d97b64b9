#include "platform/media/MediaModule.h"

#include "platform/audio/AudioError.h"
#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <memory>

#include <atomic>

// Defined only where the module's code is linked in; null in the application.
extern "C" const MediaModuleFunctions *corvane_media_module() __attribute__((weak));

namespace {

std::atomic<bool> g_loaded{false};

struct Opened {
    const MediaModuleFunctions *functions = nullptr;
    QString error;
    QLibrary *library = nullptr; // never closed
};

Opened open() {
    if (corvane_media_module) {
        return {corvane_media_module(), {}};
    }
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folder.isEmpty()) {
        return {nullptr, QStringLiteral("no application folder")};
    }
    auto library = std::make_unique<QLibrary>(QDir(folder).filePath(MediaModule::kFileName));
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    using Entry = const MediaModuleFunctions *(*)();
    const auto entry = reinterpret_cast<Entry>(library->resolve("corvane_media_module"));
    if (!entry) {
        return {nullptr, library->errorString()};
    }
    // Kept open for the life of the process: objects it made may live until exit.
    return {entry(), {}, library.release()};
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
