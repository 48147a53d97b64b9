#pragma once

#include "app/model/StartupOutcome.h"

#include <QCoroTask>
#include <optional>

// The launch tasks the app model runs before it picks a route.
class StartupServing {
public:
    virtual ~StartupServing() = default;

    // Registers the device, refreshes the remote configuration and decides the
    // outcome. Never fails.
    virtual QCoro::Task<StartupOutcome> run() = 0;
    // Opens the craft catalogue and refreshes it. Never fails.
    virtual QCoro::Task<void> warmUp() = 0;
    // The user the backend no longer binds this computer to, found by the last
    // run() (its stored sign-in was already cleared); nullopt otherwise.
    virtual std::optional<qint64> signedOutUserID() const = 0;
};
