#pragma once

#include "note/MediaPlayback.h"

#include <QTimer>
#include <memory>

class PlaybackEngine;

// MediaPlayback on the app's own playback engine (FFmpeg decoding into a
// sound-server stream): a local file, or an https address read as it plays.
// Opening starts at once on the engine's thread; its outcome, the end and
// failures arrive here on the main thread. Position reports come from a
// 0.25 s timer that runs while playing.
class EngineMediaPlayback : public MediaPlayback {
    Q_OBJECT
public:
    explicit EngineMediaPlayback(const QUrl &url, QObject *parent = nullptr);
    ~EngineMediaPlayback() override;

    void play(double rate) override;
    void pause() override;
    void setRate(double rate) override;
    void seek(double seconds) override;
    double position() const override;
    double mediaDuration() const override;

    // What the engine opens for `url`: the path of a local file, else the
    // address itself.
    static std::string engineAddress(const QUrl &url);

    static constexpr int reportIntervalMs = 250;

private:
    void onEnded();
    void onFailed(const QString &reason);

    QTimer m_reports;
    std::unique_ptr<PlaybackEngine> m_engine;
};
