#pragma once

#include "platform/async/CancelToken.h"

#include <limits>
#include <optional>

// What the caller of a backend operation decides for it, passed explicitly
// through every entry operation (a coroutine may be suspended and resumed
// among others, so nothing of this can live in a thread-local).
//
// `budget` bounds the seconds one request may spend waiting for an
// unavailable service between its attempts: the default 900; nullopt waits
// not at all (an unavailable service fails the request at once); infinity
// waits as long as the service stays unavailable. The request reads it once,
// when it starts.
//
// `cancel` stops the caller's request: a reply in flight is aborted and a
// wait ends, both with CancelledError.
struct RequestContext {
    static constexpr double defaultBudget = 900.0;

    std::optional<double> budget = defaultBudget;
    CancelToken cancel;

    static RequestContext withoutWaiting(CancelToken cancel = {}) {
        return {std::nullopt, std::move(cancel)};
    }
    static RequestContext unlimited(CancelToken cancel = {}) {
        return {std::numeric_limits<double>::infinity(), std::move(cancel)};
    }
    static RequestContext cancellable(CancelToken cancel) { return {defaultBudget, std::move(cancel)}; }
};
