#pragma once

#include <pulse/pulseaudio.h>

// Small pieces shared by the classes that talk to the sound server. Call them
// on the server thread or with the loop's lock held.
namespace PulseContext {

// Subscribes to the server events of `mask`; every event calls (self->*onEvent)().
template <auto OnEvent, typename T>
void subscribe(pa_context *context, pa_subscription_mask_t mask, T *self) {
    pa_context_set_subscribe_callback(
        context,
        [](pa_context *, pa_subscription_event_type_t, uint32_t, void *data) {
            (static_cast<T *>(data)->*OnEvent)();
        },
        self);
    if (pa_operation *operation = pa_context_subscribe(context, mask, nullptr, nullptr)) {
        pa_operation_unref(operation);
    }
}

// Silences the context's callbacks, disconnects it and lets it go.
inline void release(pa_context *&context) {
    if (!context) {
        return;
    }
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

} // namespace PulseContext
