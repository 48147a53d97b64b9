#pragma once

#include "platform/audio/AudioConversion.h"
#include "platform/audio/AudioFileWriter.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

class AudioPlayer;
class MediaPlayback;
class QUrl;

// What the media module (corvane-media.so, next to the application) hands
// out: everything that needs FFmpeg or plays sound. The application does
// not link those libraries; the module is opened at the first recording,
// import or playback, so starting the app maps none of them. Each function
// throws AudioError as the class it makes does.
struct MediaModuleFunctions {
    AudioFileWriter *(*openAacWriter)(const std::string &path, int sampleRate, int bitRate);
    AudioConversion *(*makeConverter)(const CaptureFormat &input, int outputRate);
    AudioPlayer *(*openFilePlayer)(const QString &path);
    MediaPlayback *(*openPlayback)(const QUrl &url);
    // The playing time of a media file in seconds (nothing when unreadable).
    std::optional<double> (*playingTime)(const QString &path);
};

// The module's one exported function. A program that links the module's code
// itself (tests, tools) has it at link time and opens nothing.
extern "C" const MediaModuleFunctions *corvane_media_module();

namespace MediaModule {

// The file name of the module, looked for in the application's folder.
inline const QString kFileName = QStringLiteral("corvane-media.so");

// The module's functions, opening the module at the first call (any thread).
// Throws AudioError (fileOpen) when it cannot be opened; later calls then
// fail the same way without trying again.
const MediaModuleFunctions &functions();

// Whether the module's code is in use in this process (linked, or opened by
// an earlier call of functions()).
bool isLoaded();

std::unique_ptr<AudioFileWriter> openAacWriter(const QString &path, int sampleRate, int bitRate);
std::unique_ptr<AudioConversion> makeConverter(const CaptureFormat &input, int outputRate);
std::optional<double> playingTime(const QString &path);

} // namespace MediaModule
