// The sound server's client library, opened at the first call the app makes
// into it: starting the app loads neither it nor the codec libraries it
// brings, and a run that records nothing and watches no microphone never
// loads them. Every function the app uses is defined here and calls the
// library's own; without the library the constructors answer null and the
// rest fail as the library does on a dead connection.
//
// Hidden: only this program's code binds to these, never another library in
// the process that loads the real one.
#include "platform/core/Log.h"

#include <dlfcn.h>

#pragma GCC visibility push(hidden)
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#pragma GCC visibility pop

namespace {

// The static inside the function makes the open run once, even when several threads make the first
// call together; the others wait for its result. A failed open is kept too: the handle stays null,
// the warning is logged once and nothing tries again in this process.
void *pulseLibrary() {
    static void *const handle = [] {
        // RTLD_NOW resolves the functions the library needs right here, so a broken install fails
        // at this one place and not in the middle of a later call. RTLD_LOCAL keeps its symbols
        // out of the lookups of libraries loaded afterwards.
        void *opened = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            // Read before any other dl call, which could replace the message; it may be null,
            // hence the fallback text below.
            const char *error = ::dlerror();
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Audio"),
                        QStringLiteral("Cannot open the sound server library: ") +
                            QString::fromLocal8Bit(error ? error : "unknown error"));
        }
        return opened; // kept open for the life of the process
    }();
    return handle;
}

// Looks the name up through the opened library's handle, so it finds the library's function and
// not the wrapper of the same name in this program. The answer is null both when the library did
// not open and when it lacks the symbol, so a wrapper needs just one test. Nothing checks
// `Function` against the symbol: the name and the type passed must belong together.
template <typename Function>
Function pulseFunction(const char *name) {
    void *library = pulseLibrary();
    return library ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
}

} // namespace

#pragma GCC visibility push(hidden)
extern "C" {

// The pattern of the wrappers below. The pointer's type comes from the header's declaration, so a
// definition that no longer matches the header stops the build instead of corrupting a call. The
// static does the lookup once, at this function's first call, and keeps a null result as well. The
// fallback is -1 because callers test for a result below 0.
int pa_context_connect(pa_context *c, const char *server, pa_context_flags_t flags, const pa_spawn_api *api) {
    static const auto function = pulseFunction<decltype(&pa_context_connect)>("pa_context_connect");
    return function ? function(c, server, flags, api) : -1;
}

// A wrapper without a result does nothing when the function is absent, so cleanup code need not
// ask whether the library opened.
void pa_context_disconnect(pa_context *c) {
    static const auto function = pulseFunction<decltype(&pa_context_disconnect)>("pa_context_disconnect");
    if (function) {
        function(c);
    }
}

int pa_context_errno(const pa_context *c) {
    static const auto function = pulseFunction<decltype(&pa_context_errno)>("pa_context_errno");
    return function ? function(c) : -1;
}

// A null operation means the request was not sent and `cb` will not run, not even for the end of
// the list. A caller that counts finished lists has to count this one itself, as
// PulseMicrophoneUseSource::requestAll() does.
pa_operation *pa_context_get_client_info_list(pa_context *c, pa_client_info_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_get_client_info_list)>("pa_context_get_client_info_list");
    return function ? function(c, cb, userdata) : nullptr;
}

pa_operation *pa_context_get_server_info(pa_context *c, pa_server_info_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_get_server_info)>("pa_context_get_server_info");
    return function ? function(c, cb, userdata) : nullptr;
}

pa_operation *pa_context_get_sink_info_by_name(pa_context *c, const char *name, pa_sink_info_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_get_sink_info_by_name)>("pa_context_get_sink_info_by_name");
    return function ? function(c, name, cb, userdata) : nullptr;
}

pa_operation *pa_context_get_sink_info_list(pa_context *c, pa_sink_info_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_get_sink_info_list)>("pa_context_get_sink_info_list");
    return function ? function(c, cb, userdata) : nullptr;
}

pa_operation *pa_context_get_source_info_by_name(pa_context *c, const char *name, pa_source_info_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_get_source_info_by_name)>("pa_context_get_source_info_by_name");
    return function ? function(c, name, cb, userdata) : nullptr;
}

pa_operation *pa_context_get_source_info_list(pa_context *c, pa_source_info_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_get_source_info_list)>("pa_context_get_source_info_list");
    return function ? function(c, cb, userdata) : nullptr;
}

pa_operation *pa_context_get_source_output_info_list(pa_context *c, pa_source_output_info_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_get_source_output_info_list)>("pa_context_get_source_output_info_list");
    return function ? function(c, cb, userdata) : nullptr;
}

// FAILED is a final state, so code that waits for READY gives up instead of waiting for a
// connection that cannot come.
pa_context_state_t pa_context_get_state(const pa_context *c) {
    static const auto function = pulseFunction<decltype(&pa_context_get_state)>("pa_context_get_state");
    return function ? function(c) : PA_CONTEXT_FAILED;
}

pa_operation *pa_context_move_source_output_by_name(pa_context *c, uint32_t idx, const char *source_name, pa_context_success_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_move_source_output_by_name)>("pa_context_move_source_output_by_name");
    return function ? function(c, idx, source_name, cb, userdata) : nullptr;
}

pa_context *pa_context_new(pa_mainloop_api *mainloop, const char *name) {
    static const auto function = pulseFunction<decltype(&pa_context_new)>("pa_context_new");
    return function ? function(mainloop, name) : nullptr;
}

// A null `cb` is passed on like any other and removes the callback; PulseContext::release() relies
// on this to keep its own disconnect from being reported to the owner.
void pa_context_set_state_callback(pa_context *c, pa_context_notify_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_set_state_callback)>("pa_context_set_state_callback");
    if (function) {
        function(c, cb, userdata);
    }
}

void pa_context_set_subscribe_callback(pa_context *c, pa_context_subscribe_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_set_subscribe_callback)>("pa_context_set_subscribe_callback");
    if (function) {
        function(c, cb, userdata);
    }
}

pa_operation *pa_context_subscribe(pa_context *c, pa_subscription_mask_t m, pa_context_success_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_context_subscribe)>("pa_context_subscribe");
    return function ? function(c, m, cb, userdata) : nullptr;
}

void pa_context_unref(pa_context *c) {
    static const auto function = pulseFunction<decltype(&pa_context_unref)>("pa_context_unref");
    if (function) {
        function(c);
    }
}

// The library answers with the number of sources dispatched, so 0 would read as an idle but
// working loop; -1 reads as a failure.
int pa_mainloop_dispatch(pa_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_mainloop_dispatch)>("pa_mainloop_dispatch");
    return function ? function(m) : -1;
}

void pa_mainloop_free(pa_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_mainloop_free)>("pa_mainloop_free");
    if (function) {
        function(m);
    }
}

pa_mainloop_api *pa_mainloop_get_api(pa_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_mainloop_get_api)>("pa_mainloop_get_api");
    return function ? function(m) : nullptr;
}

pa_mainloop *pa_mainloop_new(void) {
    static const auto function = pulseFunction<decltype(&pa_mainloop_new)>("pa_mainloop_new");
    return function ? function() : nullptr;
}

int pa_mainloop_poll(pa_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_mainloop_poll)>("pa_mainloop_poll");
    return function ? function(m) : -1;
}

int pa_mainloop_prepare(pa_mainloop *m, int timeout) {
    static const auto function = pulseFunction<decltype(&pa_mainloop_prepare)>("pa_mainloop_prepare");
    return function ? function(m, timeout) : -1;
}

void pa_operation_cancel(pa_operation *o) {
    static const auto function = pulseFunction<decltype(&pa_operation_cancel)>("pa_operation_cancel");
    if (function) {
        function(o);
    }
}

// Gives up the caller's reference only. A request still under way goes on and calls back, which is
// why callers can unref right after asking; pa_operation_cancel() is what stops the callback.
void pa_operation_unref(pa_operation *o) {
    static const auto function = pulseFunction<decltype(&pa_operation_unref)>("pa_operation_unref");
    if (function) {
        function(o);
    }
}

// The text belongs to the property list: copy or parse it while the list is alive. Null also
// stands for a key that is not set, so callers handle no library and no property alike.
const char *pa_proplist_gets(const pa_proplist *p, const char *key) {
    static const auto function = pulseFunction<decltype(&pa_proplist_gets)>("pa_proplist_gets");
    return function ? function(p, key) : nullptr;
}

int pa_stream_connect_record(pa_stream *s, const char *dev, const pa_buffer_attr *attr, pa_stream_flags_t flags) {
    static const auto function = pulseFunction<decltype(&pa_stream_connect_record)>("pa_stream_connect_record");
    return function ? function(s, dev, attr, flags) : -1;
}

int pa_stream_disconnect(pa_stream *s) {
    static const auto function = pulseFunction<decltype(&pa_stream_disconnect)>("pa_stream_disconnect");
    return function ? function(s) : -1;
}

int pa_stream_drop(pa_stream *p) {
    static const auto function = pulseFunction<decltype(&pa_stream_drop)>("pa_stream_drop");
    return function ? function(p) : -1;
}

const char *pa_stream_get_device_name(const pa_stream *s) {
    static const auto function = pulseFunction<decltype(&pa_stream_get_device_name)>("pa_stream_get_device_name");
    return function ? function(s) : nullptr;
}

// 0 is a valid stream index, so the failure value has to be PA_INVALID_INDEX.
uint32_t pa_stream_get_index(const pa_stream *s) {
    static const auto function = pulseFunction<decltype(&pa_stream_get_index)>("pa_stream_get_index");
    return function ? function(s) : PA_INVALID_INDEX;
}

pa_stream_state_t pa_stream_get_state(const pa_stream *p) {
    static const auto function = pulseFunction<decltype(&pa_stream_get_state)>("pa_stream_get_state");
    return function ? function(p) : PA_STREAM_FAILED;
}

pa_stream *pa_stream_new(pa_context *c, const char *name, const pa_sample_spec *ss, const pa_channel_map *map) {
    static const auto function = pulseFunction<decltype(&pa_stream_new)>("pa_stream_new");
    return function ? function(c, name, ss, map) : nullptr;
}

// The fallback leaves `data` and `nbytes` unwritten, so check the result before reading either. A
// successful peek can still give null data: with 0 bytes the buffer is empty, with more there is a
// hole in the recording, which has to be dropped like a fragment.
int pa_stream_peek(pa_stream *p, const void **data, size_t *nbytes) {
    static const auto function = pulseFunction<decltype(&pa_stream_peek)>("pa_stream_peek");
    return function ? function(p, data, nbytes) : -1;
}

// size_t(-1) is the library's own error value and the largest size_t, 18446744073709551615 where
// it has 64 bits. Compare with it before using the result as a byte count, since a plain `> 0`
// test lets it through.
size_t pa_stream_readable_size(const pa_stream *p) {
    static const auto function = pulseFunction<decltype(&pa_stream_readable_size)>("pa_stream_readable_size");
    return function ? function(p) : size_t(-1);
}

void pa_stream_set_moved_callback(pa_stream *p, pa_stream_notify_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_stream_set_moved_callback)>("pa_stream_set_moved_callback");
    if (function) {
        function(p, cb, userdata);
    }
}

void pa_stream_set_read_callback(pa_stream *p, pa_stream_request_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_stream_set_read_callback)>("pa_stream_set_read_callback");
    if (function) {
        function(p, cb, userdata);
    }
}

void pa_stream_set_state_callback(pa_stream *s, pa_stream_notify_cb_t cb, void *userdata) {
    static const auto function = pulseFunction<decltype(&pa_stream_set_state_callback)>("pa_stream_set_state_callback");
    if (function) {
        function(s, cb, userdata);
    }
}

void pa_stream_unref(pa_stream *s) {
    static const auto function = pulseFunction<decltype(&pa_stream_unref)>("pa_stream_unref");
    if (function) {
        function(s);
    }
}

// Without the library the code is ignored, so the -1 from pa_context_errno() gives this text too.
const char *pa_strerror(int error) {
    static const auto function = pulseFunction<decltype(&pa_strerror)>("pa_strerror");
    return function ? function(error) : "the sound server library is not installed";
}

void pa_threaded_mainloop_free(pa_threaded_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_free)>("pa_threaded_mainloop_free");
    if (function) {
        function(m);
    }
}

pa_mainloop_api *pa_threaded_mainloop_get_api(pa_threaded_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_get_api)>("pa_threaded_mainloop_get_api");
    return function ? function(m) : nullptr;
}

// The loop's thread holds this lock while it runs callbacks, so a callback must not wait for a
// thread that is itself waiting for the lock.
void pa_threaded_mainloop_lock(pa_threaded_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_lock)>("pa_threaded_mainloop_lock");
    if (function) {
        function(m);
    }
}

// For code that begins with a loop, null is the first sign of an absent library;
// PulseMicrophoneUseSource::ensureWatching() remembers it and goes no further.
pa_threaded_mainloop *pa_threaded_mainloop_new(void) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_new)>("pa_threaded_mainloop_new");
    return function ? function() : nullptr;
}

// Symbols are looked up one by one, so with a library that lacks just this one the loop still
// works and its thread merely goes without the name.
void pa_threaded_mainloop_set_name(pa_threaded_mainloop *m, const char *name) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_set_name)>("pa_threaded_mainloop_set_name");
    if (function) {
        function(m, name);
    }
}

int pa_threaded_mainloop_start(pa_threaded_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_start)>("pa_threaded_mainloop_start");
    return function ? function(m) : -1;
}

// Waits for the loop's thread to end, so call it without the lock, which that thread may need in
// order to finish, and not from the loop's own thread.
void pa_threaded_mainloop_stop(pa_threaded_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_stop)>("pa_threaded_mainloop_stop");
    if (function) {
        function(m);
    }
}

void pa_threaded_mainloop_unlock(pa_threaded_mainloop *m) {
    static const auto function = pulseFunction<decltype(&pa_threaded_mainloop_unlock)>("pa_threaded_mainloop_unlock");
    if (function) {
        function(m);
    }
}
} // extern "C"
#pragma GCC visibility pop
