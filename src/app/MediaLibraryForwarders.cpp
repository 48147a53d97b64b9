// The few FFmpeg calls that code linked into the application makes itself
// (the length of an audio file picked for import), answered by the media
// module's libraries. Defining them here keeps libavformat, and the codec
// libraries it needs, out of the application's start: the linker drops a
// library nothing refers to. Compiled with hidden visibility, so neither the
// module nor FFmpeg itself binds to these.
#include "platform/audio/AudioError.h"
#include "platform/media/MediaModule.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>

namespace {

// The module library's function `name`, or null when the module can't be opened.
template <typename Function>
Function moduleFunction(const char *name) {
    try {
        return reinterpret_cast<Function>(MediaModule::functions().librarySymbol(name));
    } catch (const AudioError &) {
        return nullptr; // logged where the module failed to open
    }
}

} // namespace

extern "C" {

int avformat_open_input(AVFormatContext **context, const char *url, const AVInputFormat *format,
                        AVDictionary **options) {
    static const auto function = moduleFunction<decltype(&avformat_open_input)>("avformat_open_input");
    return function ? function(context, url, format, options) : AVERROR(ENOSYS);
}

int avformat_find_stream_info(AVFormatContext *context, AVDictionary **options) {
    static const auto function = moduleFunction<decltype(&avformat_find_stream_info)>("avformat_find_stream_info");
    return function ? function(context, options) : AVERROR(ENOSYS);
}

void avformat_close_input(AVFormatContext **context) {
    static const auto function = moduleFunction<decltype(&avformat_close_input)>("avformat_close_input");
    if (function) {
        function(context);
    }
}

} // extern "C"
