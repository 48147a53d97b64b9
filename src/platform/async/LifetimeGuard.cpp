/*
 * Reports a destroyed object as a cancellation, so the coroutine unwinds.
 */
#include "LifetimeGuard.h"

#include "platform/core/AppError.h"

void LifetimeGuard::check() const {
    if (!isAlive()) {
        throw CancelledError();
    }
}
