#pragma once

#include "capture/AudioPlayer.h"

#include <memory>

class PlaybackEngine;

// The review player on the app's playback engine. Opening reads the file's
// length at once (so a file that isn't audio fails there); the engine, and
// with it the sound stream, is only made at the first play() and let go by
// stop().
class FilePlayer : public AudioPlayer {
public:
    // Throws AudioError (fileOpen) when the file has no readable audio.
    explicit FilePlayer(QString path);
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
    std::unique_ptr<PlaybackEngine> m_engine;
};
