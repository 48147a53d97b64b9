#pragma once

#include "platform/audio/AudioCaptureStream.h"
#include "platform/audio/MainThreadCompletion.h"

#include <memory>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// Capture on the PulseAudio server (also PipeWire's pulse server). Each object
// runs its own threaded main loop, whose thread is the capture thread: one
// record stream for the microphone and, for meetings, one on the default
// output's monitor, both float32 mono at the requested rate in ~10 ms
// fragments. Chunk times are on the monotonic clock, taken as each fragment is
// read (so they jitter and fall between samples).
//
// System audio follows the default output: when it changes, the record stream
// is moved to the new output's monitor. When the server moves the stream by
// itself (its output went away), nothing is delivered from where it landed
// until it is back on a monitor; landing on a source that is not a monitor with
// no output left to move to is reported through `systemAudioLost`.
class PulseCaptureStream : public AudioCaptureStream {
public:
    PulseCaptureStream();
    ~PulseCaptureStream() override;

    void setCallbacks(Callbacks callbacks) override;
    QCoro::Task<void> start(Request request) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> moveMicrophone(std::string microphoneId) override;

    struct Source;

private:
    enum class Phase { idle, starting, running, stopped };

    static void contextState(pa_context *context, void *self);
    static void streamState(pa_stream *stream, void *source);
    static void streamRead(pa_stream *stream, size_t bytes, void *source);
    static void streamMoved(pa_stream *stream, void *source);

    void connectStreams();
    void sourceReady();
    void failWhileLocked(const QString &reason);
    // Following the default output (capture thread).
    Source *systemAudioSource() const;
    void serverChanged();
    void followDefaultOutput();
    void moveSystemAudioTo(const char *monitor);
    void outputMissing();
    void disconnectWhileLocked();

    Callbacks m_callbacks;
    Request m_request;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    std::vector<std::unique_ptr<Source>> m_sources;
    Phase m_phase = Phase::idle;
    bool m_systemAudioLost = false;
    MainThreadCompletion m_started;
};
