#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

// One media source opened for playback (a local file or a stream URL). Lives
// on the main thread and reports there. Positions and lengths are seconds.
class MediaPlayback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaPlayback() override = default;

    // Starts or resumes at `rate` (1.0 is normal speed).
    virtual void play(double rate) = 0;
    virtual void pause() = 0;
    // Changes the speed of a running playback.
    virtual void setRate(double rate) = 0;
    // Moves to `seconds` exactly (no keyframe snapping).
    virtual void seek(double seconds) = 0;
    // The current position; may be NaN while the media knows none.
    virtual double position() const = 0;
    // The media's own length; NaN while unknown.
    virtual double mediaDuration() const = 0;

Q_SIGNALS:
    // Every 0.25 s while playing, with the position at that moment.
    void positionReported(double seconds);
    // The media played to its end.
    void reachedEnd();
    // The media cannot be played (unreadable, not audio, an empty file, the
    // stream refused); `reason` is the backend's own description, for logs.
    void failed(const QString &reason);
};

// Opens media for playback; the player asks it once per loaded note.
class MediaPlaybackFactory {
public:
    virtual ~MediaPlaybackFactory() = default;
    virtual std::unique_ptr<MediaPlayback> open(const QUrl &url) = 0;
};
