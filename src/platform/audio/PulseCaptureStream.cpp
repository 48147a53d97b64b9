/*
 * Records a microphone and, on request, the system audio as mono float chunks from the sound
 * server. start() connects a context on a private loop thread and waits on m_started; contextState
 * then opens the streams, and sourceReady ends the wait when they are all ready. After that
 * streamRead passes chunks to the owner on the loop's thread. Server events and stream moves lead
 * through followDefaultOutput to moveSystemAudioTo or outputMissing, which keep system audio on
 * the default output. m_phase and m_sources are changed with the loop locked, which its callbacks
 * are by themselves.
 */
#include "PulseCaptureStream.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/PulseContext.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>

namespace {

// Bounds both the whole start, from connecting to the last stream being ready, and a single
// microphone move.
constexpr auto startTimeout = std::chrono::seconds(10);

// A steady clock, so chunk times don't jump when the wall clock is set.
double hostNowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString serverText(pa_context *context) {
    return QString::fromUtf8(pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN));
}

} // namespace

// One recording stream and its state. It lives on the heap because its address is the callbacks'
// user data and must stay the same when m_sources grows.
struct PulseCaptureStream::Source {
    PulseCaptureStream *owner = nullptr;
    CaptureSourceKind kind = CaptureSourceKind::microphone;
    pa_stream *stream = nullptr;
    bool ready = false;
    // Reused from chunk to chunk to avoid an allocation for each read.
    std::vector<float> scratch;
    // System audio: the stream sits on an output's monitor (false while it is
    // on another kind of source, whose audio is not delivered).
    bool onMonitor = true;
    // The monitor this object last moved the stream to.
    std::string expectedDevice;
};

// The loop's thread runs from construction on, idle until start(). If it can't be started m_loop
// is null, which start() turns into an error.
PulseCaptureStream::PulseCaptureStream() {
    m_loop = pa_threaded_mainloop_new();
    if (m_loop) {
        pa_threaded_mainloop_set_name(m_loop, "corvane-capture");
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
    }
}

PulseCaptureStream::~PulseCaptureStream() {
    if (!m_loop) {
        return;
    }
    // Streams and context go while the loop is locked; the lock is then released because stopping
    // the loop waits for its thread.
    pa_threaded_mainloop_lock(m_loop);
    disconnectWhileLocked();
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Takes no lock, though the capture thread reads these callbacks, so they must be set before
// start().
void PulseCaptureStream::setCallbacks(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
}

QCoro::Task<void> PulseCaptureStream::start(Request request) {
    if (!m_loop) {
        throw AudioError(AudioError::Code::server, QStringLiteral("The sound server can’t be reached."));
    }
    // The phase never goes back to idle here, so an object captures once: after a stop or a
    // failure a new one is needed.
    if (m_phase != Phase::idle) {
        throw AudioError(AudioError::Code::server, QStringLiteral("The capture was already started."));
    }
    m_request = std::move(request);
    const MainThreadCompletion started = m_started;
    pa_threaded_mainloop_lock(m_loop);
    m_phase = Phase::starting;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Corvane");
    pa_context_set_state_callback(m_context, &PulseCaptureStream::contextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // Completes m_started with the error, so the wait below handles this case too. If the
        // state callback already reported the failure, the phase is stopped and this call does
        // nothing.
        failWhileLocked(serverText(m_context));
    }
    pa_threaded_mainloop_unlock(m_loop);
    started.expireAfter(startTimeout, QStringLiteral("The sound server didn’t answer."));

    const QString error = co_await started;
    // Also reached on a timeout, when the context or streams may still be connecting, so
    // everything is torn down before the error is thrown.
    if (!error.isEmpty()) {
        pa_threaded_mainloop_lock(m_loop);
        disconnectWhileLocked();
        m_phase = Phase::stopped;
        pa_threaded_mainloop_unlock(m_loop);
        throw AudioError(AudioError::Code::server, error);
    }
}

QCoro::Task<void> PulseCaptureStream::stop() {
    if (m_loop) {
        pa_threaded_mainloop_lock(m_loop);
        disconnectWhileLocked();
        m_phase = Phase::stopped;
        pa_threaded_mainloop_unlock(m_loop);
    }
    // Ends a start() that is still waiting with an error, rather than leaving it to run into its
    // timeout.
    m_started.complete(QStringLiteral("The capture was stopped."));
    co_return;
}

// Switches the microphone of a running capture without reopening its stream. A request that can't
// be made throws a server error; a refusal or a timeout throws noDevice.
QCoro::Task<void> PulseCaptureStream::moveMicrophone(std::string microphoneId) {
    MainThreadCompletion moved;
    pa_threaded_mainloop_lock(m_loop);
    pa_stream *microphone = nullptr;
    for (const auto &source : m_sources) {
        if (source->kind == CaptureSourceKind::microphone && source->ready) {
            microphone = source->stream;
        }
    }
    pa_operation *operation = nullptr;
    if (microphone && m_phase == Phase::running) {
        // The answer may come after this coroutine has timed out, so the callback owns a
        // completion of its own, which it frees when it runs.
        auto *heap = new MainThreadCompletion(moved);
        operation = pa_context_move_source_output_by_name(
            m_context, pa_stream_get_index(microphone), microphoneId.c_str(),
            [](pa_context *context, int success, void *data) {
                std::unique_ptr<MainThreadCompletion> done(static_cast<MainThreadCompletion *>(data));
                done->complete(success ? QString() : serverText(context));
            },
            heap);
        if (!operation) {
            // With no operation the callback will never run, so nothing else would free it.
            delete heap;
        }
    }
    // Read while the loop is still locked, because its thread uses the same context and could
    // change the last error.
    const QString immediateError = operation ? QString() : serverText(m_context);
    if (operation) {
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(m_loop);
    if (!operation) {
        throw AudioError(AudioError::Code::server, immediateError);
    }
    moved.expireAfter(startTimeout, QStringLiteral("The sound server didn’t answer."));
    const QString error = co_await moved;
    if (!error.isEmpty()) {
        throw AudioError(AudioError::Code::noDevice, error);
    }
}

void PulseCaptureStream::contextState(pa_context *context, void *self) {
    auto *stream = static_cast<PulseCaptureStream *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // The capture may have been stopped or have failed before the server answered; then no
        // streams are opened.
        if (stream->m_phase == Phase::starting) {
            stream->connectStreams();
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        stream->failWhileLocked(serverText(context));
        break;
    default:
        break;
    }
}

// Opens all wanted streams within one callback of the loop. Their ready events are handled later
// on the same thread, so sourceReady sees the complete list.
void PulseCaptureStream::connectStreams() {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<uint32_t>(m_request.sampleRate);
    spec.channels = 1;
    pa_buffer_attr attributes{};
    // The value -1 leaves a setting to the server; tlength, prebuf and minreq only matter for
    // playback.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    // Asks for fragments of 10 ms: at 48000 Hz that is 480 frames of 4 bytes, or 1920 bytes.
    attributes.fragsize = static_cast<uint32_t>(m_request.sampleRate / 100 * sizeof(float));

    struct Wanted {
        CaptureSourceKind kind;
        std::string device;
        const char *name;
        bool dontMove;
    };
    std::vector<Wanted> wanted;
    if (m_request.systemAudio) {
        // A change of the default output is a server event.
        PulseContext::subscribe<&PulseCaptureStream::serverChanged>(m_context, PA_SUBSCRIPTION_MASK_SERVER,
                                                                    this);
        // The server resolves this name to the default output's monitor, which is why onMonitor
        // can start as true.
        wanted.push_back(
            {CaptureSourceKind::systemAudio, "@DEFAULT_MONITOR@", "Corvane system audio", false});
    }
    // When the capture must fail with its microphone, the stream is pinned: the server then ends
    // it when the source goes instead of moving it to another one, and streamState reports that.
    wanted.push_back({CaptureSourceKind::microphone, m_request.microphoneId, "Corvane microphone",
                      m_request.failWhenMicrophoneGoes});

    for (const Wanted &each : wanted) {
        auto source = std::make_unique<Source>();
        source->owner = this;
        source->kind = each.kind;
        source->stream = pa_stream_new(m_context, each.name, &spec, nullptr);
        if (!source->stream) {
            failWhileLocked(serverText(m_context));
            return;
        }
        pa_stream_set_state_callback(source->stream, &PulseCaptureStream::streamState, source.get());
        pa_stream_set_read_callback(source->stream, &PulseCaptureStream::streamRead, source.get());
        if (each.kind == CaptureSourceKind::systemAudio) {
            pa_stream_set_moved_callback(source->stream, &PulseCaptureStream::streamMoved, source.get());
        }
        int flags = PA_STREAM_ADJUST_LATENCY;
        if (each.dontMove) {
            flags |= PA_STREAM_DONT_MOVE;
        }
        const bool connected = pa_stream_connect_record(source->stream, each.device.c_str(), &attributes,
                                                        static_cast<pa_stream_flags_t>(flags)) == 0;
        // Stored before the result is checked, so that disconnectWhileLocked also releases a
        // stream that failed to connect.
        m_sources.push_back(std::move(source));
        if (!connected) {
            failWhileLocked(serverText(m_context));
            return;
        }
    }
}

void PulseCaptureStream::streamState(pa_stream *stream, void *data) {
    auto *source = static_cast<Source *>(data);
    PulseCaptureStream *owner = source->owner;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        source->ready = true;
        owner->sourceReady();
        break;
    case PA_STREAM_FAILED:
        owner->failWhileLocked(
            source->kind == CaptureSourceKind::microphone
                ? QStringLiteral("The microphone stream ended: ") + serverText(owner->m_context)
                : QStringLiteral("The system audio stream ended: ") + serverText(owner->m_context));
        break;
    case PA_STREAM_TERMINATED:
        // The object's own teardown doesn't get here, because it clears this callback before
        // disconnecting.
        if (owner->m_phase == Phase::running || owner->m_phase == Phase::starting) {
            owner->failWhileLocked(QStringLiteral("The audio stream was closed by the sound server."));
        }
        break;
    default:
        break;
    }
}

// Called for each stream that becomes ready; the last one moves the capture to running and lets
// start() return. Later calls find another phase and do nothing.
void PulseCaptureStream::sourceReady() {
    if (m_phase != Phase::starting) {
        return;
    }
    for (const auto &source : m_sources) {
        if (!source->ready) {
            return;
        }
    }
    m_phase = Phase::running;
    m_started.complete();
}

// A chunk's time is when it was read less the audio still unread, this chunk
// included: the time its first frame was captured, give or take the server's
// own small, steady latency. The server's latency reports are not used: right
// after a stream connects or moves they are computed from stale timing data and
// can be half a second off, shrinking by every fragment read.
void PulseCaptureStream::streamRead(pa_stream *stream, size_t, void *data) {
    auto *source = static_cast<Source *>(data);
    PulseCaptureStream *owner = source->owner;
    const double rate = owner->m_request.sampleRate;
    size_t unread = 0;
    // Drains all fragments that are waiting; a size of -1 is the server library's error value.
    while ((unread = pa_stream_readable_size(stream)) > 0 && unread != static_cast<size_t>(-1)) {
        const double now = hostNowSeconds();
        const void *bytes = nullptr;
        size_t length = 0;
        // A length of 0 means the buffer is empty, and then there is nothing to drop.
        if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) {
            return;
        }
        // Audio that isn't wanted, and holes (a length without bytes), skip the delivery but are
        // still dropped below.
        if (bytes && owner->m_phase == Phase::running && owner->m_callbacks.chunk && source->onMonitor) {
            const int frames = static_cast<int>(length / sizeof(float));
            source->scratch.resize(static_cast<size_t>(frames));
            std::memcpy(source->scratch.data(), bytes, static_cast<size_t>(frames) * sizeof(float));
            CaptureChunk chunk;
            chunk.kind = source->kind;
            // With 3840 bytes unread at 48000 Hz, 960 frames are waiting, so the chunk began 0.02
            // s ago. After a drop of 1920 bytes the next chunk gets 0.01 s.
            chunk.hostTime = now - static_cast<double>(unread / sizeof(float)) / rate;
            chunk.format = CaptureFormat{owner->m_request.sampleRate, 1};
            // Points into scratch, which the next chunk of this source overwrites; a receiver that
            // keeps the samples must copy them.
            chunk.samples = source->scratch.data();
            chunk.frames = frames;
            owner->m_callbacks.chunk(chunk);
        }
        // Without this the next peek would return the same fragment again and the loop would not
        // end.
        pa_stream_drop(stream);
    }
}

// Runs on the capture thread or with the loop locked.
void PulseCaptureStream::failWhileLocked(const QString &reason) {
    // While starting, the reason goes to the waiting start(); while running, to the stopped
    // callback. In any other phase it is ignored, so only the first failure is reported. Streams
    // and context are left in place for stop(), start()'s error path or the destructor to release,
    // since this can run inside one of their own callbacks.
    if (m_phase == Phase::starting) {
        m_phase = Phase::stopped;
        m_started.complete(reason.isEmpty() ? QStringLiteral("The sound server failed.") : reason);
    } else if (m_phase == Phase::running) {
        m_phase = Phase::stopped;
        if (m_callbacks.stopped) {
            m_callbacks.stopped(reason.toStdString());
        }
    }
}

void PulseCaptureStream::disconnectWhileLocked() {
    // Set first, so a failure noticed during the teardown isn't reported and a requested stop
    // doesn't call the stopped callback.
    m_phase = Phase::stopped;
    for (const auto &source : m_sources) {
        // The callbacks are cleared because their user data, the Source objects, is destroyed by
        // the clear() below.
        pa_stream_set_state_callback(source->stream, nullptr, nullptr);
        pa_stream_set_read_callback(source->stream, nullptr, nullptr);
        pa_stream_set_moved_callback(source->stream, nullptr, nullptr);
        pa_stream_disconnect(source->stream);
        pa_stream_unref(source->stream);
    }
    m_sources.clear();
    PulseContext::release(m_context);
}

// --- Following the default output (all on the capture thread) ---

PulseCaptureStream::Source *PulseCaptureStream::systemAudioSource() const {
    // Null when system audio wasn't requested or its stream isn't ready yet. Callbacks look it up
    // afresh, as it may have gone since the request was sent.
    for (const auto &source : m_sources) {
        if (source->kind == CaptureSourceKind::systemAudio && source->ready) {
            return source.get();
        }
    }
    return nullptr;
}

// Runs for any server change, not just a new default output; moveSystemAudioTo does nothing when
// the stream is already in the right place.
void PulseCaptureStream::serverChanged() {
    followDefaultOutput();
}

// Looks up the default output and moves system audio to its monitor.
void PulseCaptureStream::followDefaultOutput() {
    if (m_phase != Phase::running || !systemAudioSource() || m_systemAudioLost) {
        return;
    }
    // Takes two lookups: the server info only names the default output, and that output's own
    // entry names its monitor.
    pa_operation *operation = pa_context_get_server_info(
        m_context,
        [](pa_context *context, const pa_server_info *info, void *data) {
            auto *self = static_cast<PulseCaptureStream *>(data);
            const char *output = info ? info->default_sink_name : nullptr;
            if (!output || !*output) {
                self->outputMissing();
                return;
            }
            pa_operation *lookup = pa_context_get_sink_info_by_name(
                context, output,
                [](pa_context *, const pa_sink_info *sink, int last, void *inner) {
                    auto *me = static_cast<PulseCaptureStream *>(inner);
                    // Negative is an error, such as an output that has just gone. The closing
                    // call, with a positive value and no sink, needs no action.
                    if (last < 0) {
                        me->outputMissing();
                    } else if (sink) {
                        me->moveSystemAudioTo(sink->monitor_source_name);
                    }
                },
                self);
            if (lookup) {
                pa_operation_unref(lookup);
            } else {
                self->outputMissing();
            }
        },
        this);
    if (operation) {
        pa_operation_unref(operation);
    }
}

void PulseCaptureStream::moveSystemAudioTo(const char *monitor) {
    Source *source = systemAudioSource();
    if (m_phase != Phase::running || !source || m_systemAudioLost) {
        return;
    }
    if (!monitor || !*monitor) {
        outputMissing();
        return;
    }
    // Already there, perhaps because the server moved it by itself; delivery is switched on again
    // without a move.
    const char *current = pa_stream_get_device_name(source->stream);
    if (current && std::strcmp(current, monitor) == 0) {
        source->onMonitor = true;
        return;
    }
    // Noted before the request, so that streamMoved can recognise the move as this object's own.
    source->expectedDevice = monitor;
    pa_operation *operation = pa_context_move_source_output_by_name(
        m_context, pa_stream_get_index(source->stream), monitor,
        [](pa_context *, int success, void *data) {
            // A refused move isn't final by itself: outputMissing checks whether the stream still
            // sits on a monitor.
            if (!success) {
                static_cast<PulseCaptureStream *>(data)->outputMissing();
            }
        },
        this);
    if (operation) {
        pa_operation_unref(operation);
    } else {
        outputMissing();
    }
}

// No output's monitor to move to: harmless while the stream still sits on a
// monitor; the end of system audio when it landed anywhere else.
void PulseCaptureStream::outputMissing() {
    Source *source = systemAudioSource();
    if (m_phase != Phase::running || !source || source->onMonitor || m_systemAudioLost) {
        return;
    }
    // Set before the callback, so the loss is reported once and following ends. The phase stays
    // running, so the microphone goes on.
    m_systemAudioLost = true;
    if (m_callbacks.systemAudioLost) {
        m_callbacks.systemAudioLost();
    }
}

// The server moved the system-audio stream: to the monitor this object chose,
// or by itself (its output went away) to wherever it could.
void PulseCaptureStream::streamMoved(pa_stream *stream, void *data) {
    // If an output is unplugged and the server puts the stream on a microphone, delivery stops,
    // the lookup finds no monitor, and the default output is followed. The resulting move matches
    // expectedDevice and turns delivery on again; with no output left, outputMissing reports the
    // loss.
    auto *source = static_cast<Source *>(data);
    PulseCaptureStream *owner = source->owner;
    if (owner->m_phase != Phase::running) {
        return;
    }
    const char *device = pa_stream_get_device_name(stream);
    if (device && device == source->expectedDevice) {
        source->onMonitor = true;
        return;
    }
    // Nothing is delivered until it is known to be a monitor again.
    source->onMonitor = false;
    // Without a name there is nothing to look up, so the default output is followed at once.
    if (!device) {
        owner->followDefaultOutput();
        return;
    }
    pa_operation *operation = pa_context_get_source_info_by_name(
        owner->m_context, device,
        [](pa_context *, const pa_source_info *info, int last, void *inner) {
            auto *self = static_cast<PulseCaptureStream *>(inner);
            // The entry comes first with last at 0, then a closing call with another value. Only
            // the latter goes on to follow the default output, so that happens once per lookup.
            if (last == 0 && info) {
                Source *system = self->systemAudioSource();
                const char *now = system ? pa_stream_get_device_name(system->stream) : nullptr;
                // The stream may have moved again while the lookup was out, so the answer counts
                // only if it is about the device the stream is on now.
                if (system && now && std::strcmp(now, info->name) == 0 &&
                    info->monitor_of_sink != PA_INVALID_INDEX) {
                    system->onMonitor = true;
                }
                return;
            }
            // End of the answer (or no such source): now follow the default output.
            self->followDefaultOutput();
        },
        owner);
    if (operation) {
        pa_operation_unref(operation);
    } else {
        owner->followDefaultOutput();
    }
}
