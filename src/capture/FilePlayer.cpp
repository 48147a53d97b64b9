#include "FilePlayer.h"

#include "platform/audio/AudioError.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

extern "C" {
#include <libavformat/avformat.h>
}

FilePlayer::FilePlayer(QString path, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_duration(readDuration(m_path)) {}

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
    double seconds = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audio >= 0) {
            const AVStream *stream = format->streams[audio];
            if (stream->duration != AV_NOPTS_VALUE) {
                seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            } else if (format->duration != AV_NOPTS_VALUE) {
                seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
            }
        }
    }
    avformat_close_input(&format);
    if (seconds < 0) {
        throw AudioError(AudioError::Code::fileOpen, QStringLiteral("The recording holds no audio."));
    }
    return seconds;
}

double FilePlayer::currentTime() const {
    return m_player ? static_cast<double>(m_player->position()) / 1000.0 : m_position;
}

void FilePlayer::setCurrentTime(double seconds) {
    m_position = std::max(0.0, seconds);
    if (m_player) {
        m_player->setPosition(static_cast<qint64>(m_position * 1000.0));
    }
}

bool FilePlayer::play() {
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        m_player->setSource(QUrl::fromLocalFile(m_path));
        m_player->setPosition(static_cast<qint64>(m_position * 1000.0));
    }
    if (m_player->error() != QMediaPlayer::NoError) {
        return false;
    }
    m_player->play();
    return m_player->error() == QMediaPlayer::NoError;
}

void FilePlayer::pause() {
    if (m_player) {
        m_player->pause();
    }
}

void FilePlayer::stop() {
    if (m_player) {
        m_position = currentTime();
        m_player->stop();
    }
}

bool FilePlayer::isPlaying() const {
    if (!m_player) {
        return false;
    }
    // A media player that reached the end drops back to stopped by itself.
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}
