#pragma once

#include <optional>
#include <cstddef>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// One playback stream on the PulseAudio server (also PipeWire's pulse
// server), fed by one producer thread: interleaved 32-bit float frames at the
// rate and channel count it was opened with, about 0.2 s queued at the
// server. The stream runs its own threaded main loop; the producer blocks in
// open(), write() and drain() while the loop's thread waits on the server, and
// any thread may cork, wake or read the latency meanwhile.
class PulsePlaybackStream {
public:
    PulsePlaybackStream();
    ~PulsePlaybackStream();
    PulsePlaybackStream(const PulsePlaybackStream &) = delete;
    PulsePlaybackStream &operator=(const PulsePlaybackStream &) = delete;

    // Producer: connects to the server and opens the stream corked. Throws
    // AudioError (server) when the server refuses or is not there. Returns
    // false when woken before the stream was ready.
    bool open(const std::string &name, int sampleRate, int channels);

    // Producer: queues the first frames of `samples` that fit, waiting until
    // some fit, and returns how many were taken: 0 when woken first. Throws
    // AudioError (server) once the stream failed.
    size_t write(const float *samples, size_t frames);
    // Producer: waits until everything queued has been played; false when
    // woken first. Starts playback of a queue shorter than the prebuffer.
    bool drain();
    // Producer: drops what is queued and not yet played.
    void flush();

    // Any thread.
    void setCorked(bool corked);
    // Makes the producer's current (or next) wait in open(), write() or
    // drain() return at once.
    void wake();
    // Seconds until a frame queued now is heard (what is queued plus the
    // output's own delay); none while the server has not reported its
    // timing yet, and after a flush until it has reported it again.
    std::optional<double> latency() const;

    int channels() const { return m_channels; }

private:
    static void contextState(pa_context *context, void *self);
    static void streamNotify(pa_stream *stream, void *self);
    static void streamRequest(pa_stream *stream, size_t bytes, void *self);
    static void timingUpdated(pa_stream *stream, int success, void *self);
    // With the loop's lock held.
    bool takeWake();
    void throwIfFailed() const;
    void release();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    int m_channels = 0;
    bool m_woken = false;
    // Timings asked for after a flush that have not come back yet.
    int m_timingAsked = 0;
};
