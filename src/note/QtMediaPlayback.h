#pragma once

#include "note/MediaPlayback.h"

#include <QTimer>

class QAudioOutput;
class QMediaPlayer;

// MediaPlayback over QMediaPlayer (GStreamer on Linux) with the default audio
// output. Position reports come from a 0.25 s timer that runs while playing.
class QtMediaPlayback : public MediaPlayback {
    Q_OBJECT
public:
    explicit QtMediaPlayback(const QUrl &url, QObject *parent = nullptr);
    ~QtMediaPlayback() override;

    void play(double rate) override;
    void pause() override;
    void setRate(double rate) override;
    void seek(double seconds) override;
    double position() const override;
    double mediaDuration() const override;

    static constexpr int reportIntervalMs = 250;

private:
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
    QTimer m_reports;
};

class QtMediaPlaybackFactory : public MediaPlaybackFactory {
public:
    std::unique_ptr<MediaPlayback> open(const QUrl &url) override;
    static QtMediaPlaybackFactory &shared();
};
