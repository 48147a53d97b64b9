/*
 * Plays one media URL through QMediaPlayer and turns its signals into the reports of
 * MediaPlayback. The playback state starts and stops the report timer, while the end of the media
 * and errors stop it and emit reachedEnd or failed. Callers work in seconds and the player in
 * whole milliseconds, so positions are converted on the way in and out.
 */
#include "note/QtMediaPlayback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <cmath>
#include <limits>

QtMediaPlayback::QtMediaPlayback(const QUrl &url, QObject *parent)
    : MediaPlayback(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this)) {
    m_player->setAudioOutput(m_output);
    m_player->setSource(url);
    m_reports.setInterval(reportIntervalMs);
    connect(&m_reports, &QTimer::timeout, this, [this] { Q_EMIT positionReported(position()); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState) {
            m_reports.start();
        } else {
            m_reports.stop();
        }
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            m_reports.stop();
            Q_EMIT reachedEnd();
        } else if (status == QMediaPlayer::InvalidMedia) {
            m_reports.stop();
            Q_EMIT failed(m_player->errorString());
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &description) {
                // The status handler above reports InvalidMedia, so it is left out here to keep
                // one failure from being emitted twice.
                if (error != QMediaPlayer::NoError && m_player->mediaStatus() != QMediaPlayer::InvalidMedia) {
                    m_reports.stop();
                    Q_EMIT failed(description);
                }
            });
}

QtMediaPlayback::~QtMediaPlayback() {
    // The player is a child object that outlives the m_reports member, so both are stopped while
    // the state handler can still use the timer.
    m_reports.stop();
    m_player->stop();
}

void QtMediaPlayback::play(double rate) {
    m_player->setPlaybackRate(rate);
    m_player->play();
}

void QtMediaPlayback::pause() {
    m_player->pause();
}

void QtMediaPlayback::setRate(double rate) {
    m_player->setPlaybackRate(rate);
}

void QtMediaPlayback::seek(double seconds) {
    // Rounds to the nearest millisecond: 2.0006 s gives 2001, where a plain cast would give 2000.
    m_player->setPosition(qint64(std::llround(seconds * 1000.0)));
}

double QtMediaPlayback::position() const {
    return double(m_player->position()) / 1000.0;
}

double QtMediaPlayback::mediaDuration() const {
    const qint64 ms = m_player->duration();
    // NaN stands for a duration the player has not worked out.
    return ms > 0 ? double(ms) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

std::unique_ptr<MediaPlayback> QtMediaPlaybackFactory::open(const QUrl &url) {
    return std::make_unique<QtMediaPlayback>(url);
}

QtMediaPlaybackFactory &QtMediaPlaybackFactory::shared() {
    static QtMediaPlaybackFactory factory;
    return factory;
}
