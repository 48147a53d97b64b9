/*
 * Asks the sound server which sources it has, using a private libpulse main loop that runs only
 * inside query. The steps follow one another: connect, read the default sink's name, list the
 * sources, then look up that sink's index to find its monitor. Each request's callback writes into
 * one Query on the stack and sets a done flag, which finish waits for. One deadline covers all
 * steps, and a step that fails returns what is known so far.
 */
#include "platform/permissions/PulseAudioSources.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct SourceRow {
    // Index of the sink this source monitors, or PA_INVALID_INDEX for a real input such as a
    // microphone.
    uint32_t monitorOfSink;
};

struct Query {
    std::string defaultSink;
    bool serverInfoDone = false;
    std::vector<SourceRow> sources;
    bool sourcesDone = false;
    // Stays invalid when the server knows no sink by the default name.
    uint32_t defaultSinkIndex = PA_INVALID_INDEX;
    bool sinkDone = false;
};

// Owns the loop and the context. Either can be null after construction, so context() must be
// checked before runUntil is called.
class Connection {
public:
    Connection() : m_loop(pa_mainloop_new()) {
        if (m_loop) {
            m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Corvane");
        }
    }
    ~Connection() {
        if (m_context) {
            // The context works through the loop's API, so it has to go before the loop is freed.
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop) {
            pa_mainloop_free(m_loop);
        }
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    pa_context *context() const { return m_context; }

    // Runs the loop until `done()` or the deadline; false on timeout or a failed context.
    template <typename Done> bool runUntil(Done done, std::chrono::steady_clock::time_point deadline) {
        // The condition is tested before the deadline, so a result that is already in counts even
        // when time has just run out.
        while (!done()) {
            const auto state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            // Waits in slices of at most 50 ms, given in microseconds: with 3 s left it polls for
            // 50000, with 20 ms left for 20000. The state and the deadline are looked at again
            // after each slice.
            if (pa_mainloop_prepare(m_loop, int(std::min<long long>(left.count(), 50000))) < 0 ||
                pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0) {
                return false;
            }
        }
        return true;
    }

private:
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

// Waits for one operation and releases it.
bool finish(Connection &connection, pa_operation *operation, const bool &done,
            std::chrono::steady_clock::time_point deadline) {
    // libpulse returns a null operation when the request could not be sent.
    if (!operation) {
        return false;
    }
    const bool ok = connection.runUntil([&] { return done; }, deadline);
    if (!ok) {
        // The callback holds a pointer to the caller's Query, which is destroyed before the
        // connection. Cancelling keeps a late reply from writing to it.
        pa_operation_cancel(operation);
    }
    pa_operation_unref(operation);
    return ok;
}

} // namespace

namespace PulseAudioSources {

AudioSourceState query(std::chrono::milliseconds timeout) {
    AudioSourceState state;
    // Fixed once at the start, so slow steps share the timeout instead of each getting a full one.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Connection connection;
    // NOAUTOSPAWN keeps a mere question from starting a sound server that is not running.
    if (!connection.context() ||
        pa_context_connect(connection.context(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return state;
    }
    if (!connection.runUntil([&] { return pa_context_get_state(connection.context()) == PA_CONTEXT_READY; },
                             deadline)) {
        return state;
    }
    state.serverAnswered = true;

    Query query;
    pa_operation *operation = pa_context_get_server_info(
        connection.context(),
        [](pa_context *, const pa_server_info *info, void *data) {
            auto *q = static_cast<Query *>(data);
            // On failure info is null; the flag below is set all the same, so the wait ends and
            // the name stays empty.
            if (info && info->default_sink_name) {
                q->defaultSink = info->default_sink_name;
            }
            q->serverInfoDone = true;
        },
        &query);
    if (!finish(connection, operation, query.serverInfoDone, deadline)) {
        return state;
    }

    operation = pa_context_get_source_info_list(
        connection.context(),
        [](pa_context *, const pa_source_info *info, int eol, void *data) {
            auto *q = static_cast<Query *>(data);
            // Called once per source with eol 0, then once more with a nonzero value at the end or
            // on an error, so either one ends the wait.
            if (eol != 0) {
                q->sourcesDone = true;
                return;
            }
            if (info) {
                q->sources.push_back({info->monitor_of_sink});
            }
        },
        &query);
    if (!finish(connection, operation, query.sourcesDone, deadline)) {
        return state;
    }
    for (const auto &source : query.sources) {
        state.hasInputSource |= source.monitorOfSink == PA_INVALID_INDEX;
    }

    // Without a default sink there is no monitor to look for, but hasInputSource is already
    // settled.
    if (query.defaultSink.empty()) {
        return state;
    }
    operation = pa_context_get_sink_info_by_name(
        connection.context(), query.defaultSink.c_str(),
        [](pa_context *, const pa_sink_info *info, int eol, void *data) {
            auto *q = static_cast<Query *>(data);
            if (eol != 0) {
                q->sinkDone = true;
                return;
            }
            if (info) {
                q->defaultSinkIndex = info->index;
            }
        },
        &query);
    if (!finish(connection, operation, query.sinkDone, deadline)) {
        return state;
    }
    for (const auto &source : query.sources) {
        // If the default sink has index 1, a source with monitorOfSink 1 is its monitor. The
        // validity test is needed because real inputs carry PA_INVALID_INDEX too and would match a
        // sink that was not found.
        state.hasDefaultOutputMonitor |=
            query.defaultSinkIndex != PA_INVALID_INDEX && source.monitorOfSink == query.defaultSinkIndex;
    }
    return state;
}

} // namespace PulseAudioSources
