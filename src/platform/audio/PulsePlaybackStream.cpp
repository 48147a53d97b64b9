/*
 * Plays float frames through one PulseAudio stream, with the server traffic on a loop thread of
 * its own. The producer's calls take the loop's lock, look at the state and sleep in a wait that
 * gives the lock up; state changes, room in the queue and wake() signal the loop, and the sleeper
 * looks again for itself. The wake flag, the stream and the count of awaited timings are shared
 * under that lock. open() has to succeed before write() or drain(), and opening again first
 * releases the previous stream and context.
 */
#include "platform/audio/PulsePlaybackStream.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/PulseContext.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

// What the server keeps queued: short, so that a seek or a pause is heard at
// once, long enough to ride out a busy decoder.
constexpr pa_usec_t queuedUsec = 200 * PA_USEC_PER_MSEC;

// Holds the loop's lock for one scope, so a throw or an early return gives it back too. The server
// callbacks already run with the lock held and must not wait for it.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop *loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

AudioError serverError(pa_context *context) {
    return AudioError(
        AudioError::Code::server,
        QStringLiteral("The sound server failed: ") +
            QString::fromUtf8(pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN)));
}

void dropOperation(pa_operation *operation) {
    if (operation) {
        pa_operation_unref(operation);
    }
}

} // namespace

// Does not throw: a loop that cannot be made or started leaves m_loop null, which open() turns
// into an error and setCorked(), wake() and latency() answer by returning early.
PulsePlaybackStream::PulsePlaybackStream() {
    m_loop = pa_threaded_mainloop_new();
    if (m_loop) {
        pa_threaded_mainloop_set_name(m_loop, "corvane-playback");
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
    }
}

PulsePlaybackStream::~PulsePlaybackStream() {
    if (!m_loop) {
        return;
    }
    {
        // The stream and context are released under the lock while the loop still runs. The scope
        // must end before the stop below, which waits for the loop's thread: that thread needs the
        // lock to finish.
        const LoopLock lock(m_loop);
        release();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Runs on the loop's thread. It only wakes the producer, which reads the new state itself; the 0
// means the loop does not wait for the producer to confirm.
void PulsePlaybackStream::contextState(pa_context *, void *self) {
    pa_threaded_mainloop_signal(static_cast<PulsePlaybackStream *>(self)->m_loop, 0);
}

void PulsePlaybackStream::streamNotify(pa_stream *, void *self) {
    pa_threaded_mainloop_signal(static_cast<PulsePlaybackStream *>(self)->m_loop, 0);
}

void PulsePlaybackStream::streamRequest(pa_stream *, size_t, void *self) {
    pa_threaded_mainloop_signal(static_cast<PulsePlaybackStream *>(self)->m_loop, 0);
}

// Both waits check for readiness before the wake flag, so a wake that arrives as the stream gets
// ready is kept for the next write() or drain(). After false or a throw, what was built stays in
// the members until the next open() or the destructor.
bool PulsePlaybackStream::open(const std::string &name, int sampleRate, int channels) {
    if (!m_loop) {
        throw AudioError(AudioError::Code::server, QStringLiteral("The sound server can’t be reached."));
    }
    const LoopLock lock(m_loop);
    release();
    m_channels = channels;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Corvane");
    if (!m_context) {
        throw AudioError(AudioError::Code::server, QStringLiteral("The sound server can’t be reached."));
    }
    pa_context_set_state_callback(m_context, &PulsePlaybackStream::contextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw serverError(m_context);
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            throw serverError(m_context);
        }
        if (takeWake()) {
            return false;
        }
        // Gives up the lock while asleep, so the loop's thread can move the connection on, and
        // holds it again on return. Any signal can end the wait, hence the fresh look at the
        // state.
        pa_threaded_mainloop_wait(m_loop);
    }

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(sampleRate), uint8_t(channels)};
    if (!pa_sample_spec_valid(&spec)) {
        throw AudioError(AudioError::Code::corruptData, QStringLiteral("The audio format can’t be played."));
    }
    m_stream = pa_stream_new(m_context, name.c_str(), &spec, nullptr);
    if (!m_stream) {
        throw serverError(m_context);
    }
    pa_stream_set_state_callback(m_stream, &PulsePlaybackStream::streamNotify, this);
    pa_stream_set_write_callback(m_stream, &PulsePlaybackStream::streamRequest, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    // At 48000 Hz in stereo a frame takes 8 bytes, so 0.2 s is 9600 frames or 76800 bytes. The
    // fields set to uint32_t(-1) leave the choice to the server.
    attributes.tlength = uint32_t(pa_usec_to_bytes(queuedUsec, &spec));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    // Corked, so nothing is heard before setCorked(false). The two timing flags let latency()
    // answer from regularly refreshed, interpolated timing, and the last one makes tlength cover
    // the whole delay, not just the server's queue.
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        throw serverError(m_context);
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) {
            return true;
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            throw serverError(m_context);
        }
        if (takeWake()) {
            return false;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
}

size_t PulsePlaybackStream::write(const float *samples, size_t frames) {
    const LoopLock lock(m_loop);
    const size_t frameBytes = sizeof(float) * size_t(m_channels);
    for (;;) {
        throwIfFailed();
        if (takeWake()) {
            return 0;
        }
        const size_t writable = pa_stream_writable_size(m_stream);
        if (writable == size_t(-1)) {
            throw serverError(m_context);
        }
        // Rounded down to whole frames: 20 writable bytes in stereo, at 8 bytes a frame, let 2
        // frames through, and the 4 bytes left over wait for more room.
        const size_t count = std::min(frames, writable / frameBytes);
        if (count > 0) {
            // Without a free callback the library copies the samples, so the caller may reuse its
            // buffer on return.
            if (pa_stream_write(m_stream, samples, count * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                throw serverError(m_context);
            }
            return count;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
}

bool PulsePlaybackStream::drain() {
    const LoopLock lock(m_loop);
    throwIfFailed();
    if (takeWake()) {
        return false;
    }
    // Lives on this call's stack while the loop's thread writes to it, so the drain must be
    // finished or cancelled before the function returns.
    struct Drained {
        pa_threaded_mainloop *loop;
        bool done = false;
    } drained{m_loop};
    // A queue shorter than the prebuffer would otherwise never start.
    dropOperation(pa_stream_trigger(m_stream, nullptr, nullptr));
    pa_operation *operation = pa_stream_drain(
        m_stream,
        [](pa_stream *, int, void *data) {
            auto *state = static_cast<Drained *>(data);
            state->done = true;
            pa_threaded_mainloop_signal(state->loop, 0);
        },
        &drained);
    if (!operation) {
        throw serverError(m_context);
    }
    bool woken = false;
    while (!drained.done) {
        // A failed stream may never answer the drain. Leaving the loop lets the operation be
        // cancelled first and throwIfFailed() report the failure after that.
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
            break;
        }
        if (takeWake()) {
            woken = true;
            break;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
    if (!drained.done) {
        pa_operation_cancel(operation); // its callback must not reach `drained` any more
    }
    pa_operation_unref(operation);
    throwIfFailed();
    return !woken && drained.done;
}

void PulsePlaybackStream::flush() {
    const LoopLock lock(m_loop);
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        dropOperation(pa_stream_flush(m_stream, nullptr, nullptr));
        // The server's timing from before the flush (its answer may still be
        // on the way) tells nothing of what is queued after it: the latency is
        // known again once a timing asked for after the flush has come back.
        if (pa_operation *asked =
                pa_stream_update_timing_info(m_stream, &PulsePlaybackStream::timingUpdated, this)) {
            // A count, not a flag: after two quick flushes it is 2, the first answer leaves 1, and
            // latency() stays unknown until the second is back.
            ++m_timingAsked;
            pa_operation_unref(asked);
        }
    }
}

void PulsePlaybackStream::timingUpdated(pa_stream *stream, int, void *self) {
    auto *playback = static_cast<PulsePlaybackStream *>(self);
    if (stream == playback->m_stream && playback->m_timingAsked > 0) {
        --playback->m_timingAsked;
    }
}

void PulsePlaybackStream::setCorked(bool corked) {
    if (!m_loop) {
        return;
    }
    const LoopLock lock(m_loop);
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        dropOperation(pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr));
    }
}

void PulsePlaybackStream::wake() {
    if (!m_loop) {
        return;
    }
    const LoopLock lock(m_loop);
    // Stays set until a producer call takes it, so a wake that comes before the wait is not lost;
    // several before that count as one.
    m_woken = true;
    pa_threaded_mainloop_signal(m_loop, 0);
}

std::optional<double> PulsePlaybackStream::latency() const {
    if (!m_loop) {
        return std::nullopt;
    }
    const LoopLock lock(m_loop);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY || m_timingAsked > 0) {
        return std::nullopt;
    }
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &usec, &negative) < 0) {
        return std::nullopt;
    }
    if (negative) {
        return 0.0;
    }
    return double(usec) / double(PA_USEC_PER_SEC);
}

bool PulsePlaybackStream::takeWake() {
    const bool woken = m_woken;
    m_woken = false;
    return woken;
}

void PulsePlaybackStream::throwIfFailed() const {
    if (!m_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        throw serverError(m_context);
    }
}

// Needs the loop's lock. The callbacks are cleared first, so disconnecting does not call back into
// this object. The count starts again at 0 because timingUpdated() ignores answers for an old
// stream, and a leftover count would keep the next stream's latency unknown.
void PulsePlaybackStream::release() {
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    m_timingAsked = 0;
    PulseContext::release(m_context);
}
