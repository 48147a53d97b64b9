#pragma once

#include "platform/permissions/PermissionProbes.h"

#include <chrono>

// Lists the sound server's sources through libpulse (PulseAudio, or PipeWire's
// PulseAudio service). Blocks the calling thread for at most `timeout`; call it
// off the main thread.
namespace PulseAudioSources {

AudioSourceState query(std::chrono::milliseconds timeout = std::chrono::seconds(3));

} // namespace PulseAudioSources
