#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class PulsePlaybackStream;

// Plays one media source, a local file or a web address, on the sound server:
// FFmpeg reads and decodes it on a thread of the engine's own and feeds a
// PulsePlaybackStream. Opening starts at construction and never blocks the
// caller; the sound server is only connected at the first play(). Control
// calls and readers may come from any thread and return at once. A speed
// other than 1 resamples the audio (the pitch follows the speed).
//
// The callbacks run on the engine's thread; the engine's destructor waits for
// a running one to return.
class PlaybackEngine {
public:
    struct Callbacks {
        // The media was opened; its length in seconds (NaN when it has none).
        std::function<void(double seconds)> opened;
        // Everything was played.
        std::function<void()> reachedEnd;
        // The media can't be played or the sound server failed; playback is
        // over. The reason is for logs.
        std::function<void(const std::string &reason)> failed;
    };

    // `address` is a file path, or an https (or http) URL. Only those
    // protocols are ever opened, also for what a remote playlist names.
    PlaybackEngine(std::string address, Callbacks callbacks);
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine &) = delete;
    PlaybackEngine &operator=(const PlaybackEngine &) = delete;

    // Starts or resumes at `rate` (1 is normal speed); after the end, from 0.
    void play(double rate);
    void pause();
    void setRate(double rate);
    // Moves to `seconds` exactly: what is heard next starts there.
    void seek(double seconds);

    // The position heard now, in seconds.
    double position() const;
    // The media's length; NaN while unknown.
    double duration() const;
    // Between play() and pause(), the end or a failure.
    bool isPlaying() const;

    static constexpr double minRate = 0.25;
    static constexpr double maxRate = 4.0;

private:
    struct Decoder;

    void run();
    void playLoop(Decoder &decoder);
    bool needsWork() const;
    double positionLocked() const;
    void waitForWork();

    const std::string m_address;
    const Callbacks m_callbacks;
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    // What the caller asked for.
    bool m_playing = false;
    double m_rate = 1.0;
    std::optional<double> m_seekTo;
    // Where a pause stopped the sound, or a seek while paused put it, until it
    // plays or seeks.
    std::optional<double> m_heldAt;
    bool m_restart = true; // the decoder must start over at the position (seek, speed)
    // What the engine has done.
    double m_duration;
    bool m_ended = false;
    bool m_failed = false;
    std::unique_ptr<PulsePlaybackStream> m_stream; // made at the first play
    bool m_streamReady = false;                    // set by the engine's thread
    double m_segmentStart = 0;                     // where the queued audio begins, in media seconds
    double m_queuedEnd = 0;                        // where it ends
    double m_queuedRate = 1.0;                     // media seconds per second of the queued audio

    std::thread m_thread;
};
