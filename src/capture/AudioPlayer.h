#pragma once

#include <QString>
#include <functional>
#include <memory>

// Plays a finished recording for review. Main thread only.
class AudioPlayer {
public:
    // Opens `path`; throws AudioError when the file can't be read as audio.
    using Factory = std::function<std::unique_ptr<AudioPlayer>(const QString &path)>;

    virtual ~AudioPlayer() = default;

    // The file's length in seconds.
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    // Starts playing from currentTime(); false when it can't.
    virtual bool play() = 0;
    // Stops playing and keeps the position.
    virtual void pause() = 0;
    // Stops playing and lets go of the output.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};
