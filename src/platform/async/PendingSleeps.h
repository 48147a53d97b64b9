#pragma once

#include <functional>

// Every sleep still waiting, of every Sleeper, so that shutdown can end them.
// A coroutine parked in a sleep that nobody resumes keeps its frame (and those
// of the coroutines awaiting it) for good; at exit that memory would never be
// freed.
namespace PendingSleeps {

// Registers a waiting sleep; `end` resumes it as cancelled (its coroutine then
// throws CancelledError). Returns an id for remove().
int add(std::function<void()> end);
// The sleep was resumed by its own timer, clock or cancel token.
void remove(int id);
int count();

// For shutdown, with the application object still there and the objects that
// started sleeps gone: delivers queued events (cancel wake-ups, deferred
// deletes) and ends every sleep still waiting, round after round, until none
// is left. Coroutines see their sleep cancelled, as when their owner cancels.
// Main thread only.
void endAll();

} // namespace PendingSleeps
