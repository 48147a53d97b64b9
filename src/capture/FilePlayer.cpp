/*
 * Plays a file through an engine that exists only between play() and stop(). Without an engine the
 * position lives in m_position; with one, the engine's own position counts. The duration is read
 * once at construction, so a file that can't be opened never yields a player.
 */
#include "FilePlayer.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/PlaybackEngine.h"

#include <QFile>
#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

// m_duration is read from m_path, so m_path must be declared before it in the class.
FilePlayer::FilePlayer(QString path) : m_path(std::move(path)), m_duration(readDuration(m_path)) {}

FilePlayer::~FilePlayer() = default;

std::unique_ptr<AudioPlayer> FilePlayer::open(const QString &path) {
    return std::make_unique<FilePlayer>(path);
}

double FilePlayer::readDuration(const QString &path) {
    AVFormatContext *format = nullptr;
    const QByteArray native = path.toLocal8Bit();
    if (avformat_open_input(&format, native.constData(), nullptr, nullptr) != 0) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("The recording can’t be opened."));
    }
    // Stays negative when no audio stream or no known length is found; a length of 0 is accepted.
    double seconds = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audio >= 0) {
            const AVStream *stream = format->streams[audio];
            if (stream->duration != AV_NOPTS_VALUE) {
                // The stream counts in its own time base: 441000 ticks of 1/44100 are 10 s. The
                // container's length, in AV_TIME_BASE units, is only the fallback.
                seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            } else if (format->duration != AV_NOPTS_VALUE) {
                seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
            }
        }
    }
    // Closed before the check below, so the throw leaks nothing.
    avformat_close_input(&format);
    if (seconds < 0) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("The recording holds no audio."));
    }
    return seconds;
}

double FilePlayer::currentTime() const {
    return m_engine ? m_engine->position() : m_position;
}

void FilePlayer::setCurrentTime(double seconds) {
    // Negative times become 0; the file's length is not applied as an upper limit here.
    m_position = std::max(0.0, seconds);
    if (m_engine) {
        m_engine->seek(m_position);
    }
}

bool FilePlayer::play() {
    if (!m_engine) {
        m_engine = std::make_unique<PlaybackEngine>(QFile::encodeName(m_path).toStdString(),
                                                    PlaybackEngine::Callbacks{});
        // A new engine doesn't know a position set or kept while there was none.
        if (m_position > 0) {
            m_engine->seek(m_position);
        }
    }
    m_engine->play(1.0);
    return m_engine->isPlaying();
}

void FilePlayer::pause() {
    if (m_engine) {
        m_engine->pause();
    }
}

void FilePlayer::stop() {
    if (m_engine) {
        // Must be read before the reset, while the engine still has it; the next play() resumes
        // there.
        m_position = currentTime();
        m_engine.reset();
    }
}

bool FilePlayer::isPlaying() const {
    // The engine stops by itself at the end and on a failure.
    return m_engine && m_engine->isPlaying();
}
