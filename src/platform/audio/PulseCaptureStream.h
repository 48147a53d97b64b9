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
// fragments. Chunk times are the monotonic clock minus the stream latency.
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

    void connectStreams();
    void sourceReady();
    void failWhileLocked(const QString &reason);
    void disconnectWhileLocked();

    Callbacks m_callbacks;
    Request m_request;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    std::vector<std::unique_ptr<Source>> m_sources;
    Phase m_phase = Phase::idle;
    MainThreadCompletion m_started;
};
