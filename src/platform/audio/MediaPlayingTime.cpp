/*
 * Opens a media file with FFmpeg, lets it probe the streams and returns the container's duration,
 * or the longest stream's when the container has none; every failure gives an empty result.
 */
#include "platform/audio/MediaPlayingTime.h"

#include <QFile>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace MediaPlayingTime {

std::optional<double> read(const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0) {
        return std::nullopt;
    }
    std::optional<double> seconds;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            seconds = double(format->duration) / AV_TIME_BASE;
        } else {
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                const AVStream *stream = format->streams[i];
                if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
                    // A stream counts in its own time base: 441000 ticks of 1/44100 make 10
                    // seconds.
                    const double length = double(stream->duration) * av_q2d(stream->time_base);
                    seconds = std::max(seconds.value_or(0.0), length);
                }
            }
        }
    }
    avformat_close_input(&format);
    // One last check for both paths, so callers get a finite, positive number or nothing.
    if (seconds && (!std::isfinite(*seconds) || *seconds <= 0)) {
        seconds.reset();
    }
    return seconds;
}

} // namespace MediaPlayingTime
