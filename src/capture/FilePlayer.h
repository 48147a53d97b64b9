#pragma once

#include "capture/AudioPlayer.h"

#include <QObject>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

// The review player on the desktop's media stack. Opening reads the file's
// length at once (so a file that isn't audio fails there); the media player
// itself is only made at the first play().
class FilePlayer : public QObject, public AudioPlayer {
    Q_OBJECT
public:
    // Throws AudioError (fileOpen) when the file has no readable audio.
    explicit FilePlayer(QString path, QObject *parent = nullptr);
    ~FilePlayer() override;

    static std::unique_ptr<AudioPlayer> open(const QString &path);

    // The length of the audio in `path`; throws AudioError (fileOpen).
    static double readDuration(const QString &path);

    double duration() const override { return m_duration; }
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    bool play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;

private:
    QString m_path;
    double m_duration = 0;
    double m_position = 0;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};
