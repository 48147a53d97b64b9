/*
 * Races a task against a sleep and answers which ended first. runWork and runTimer share one Race;
 * the first to call settle() records its outcome and finishes the gate that withinLimit() awaits.
 * The Race is held by shared_ptr because work that overruns the limit still uses it after
 * withinLimit() has returned.
 */
#include "WithinLimit.h"

#include "platform/async/CancelToken.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <memory>

namespace {

// Whichever ends first settles it.
struct Race {
    QPromise<void> gate;
    bool settled = false;
    bool inTime = false;
    CancelToken timer;
};

void settle(Race &race, bool inTime) {
    if (race.settled) {
        return;
    }
    race.settled = true;
    race.inTime = inTime;
    race.gate.finish();
}

QCoro::Task<void> runWork(QCoro::Task<void> work, std::shared_ptr<Race> race) {
    try {
        co_await std::move(work);
    } catch (...) {
        // Over either way: the work reports its own failures.
    }
    // Ends the sleep early, so that runTimer leaves through its catch instead of waiting out the
    // limit.
    race->timer.cancel();
    settle(*race, true);
}

QCoro::Task<void> runTimer(Sleeper *sleeper, std::chrono::milliseconds limit, std::shared_ptr<Race> race) {
    try {
        auto sleeping = sleeper->sleep(limit, race->timer);
        co_await std::move(sleeping);
    } catch (...) {
        co_return; // the work ended first
    }
    settle(*race, false);
}

} // namespace

QCoro::Task<bool> withinLimit(QCoro::Task<void> work, std::chrono::milliseconds limit, Sleeper &sleeper) {
    auto race = std::make_shared<Race>();
    race->gate.start();
    QFuture<void> gate = race->gate.future();
    auto working = runWork(std::move(work), race);
    Q_UNUSED(working);
    // Work that finished without suspending has settled the race already, so no timer is started.
    if (!race->settled) {
        auto timing = runTimer(&sleeper, limit, race);
        Q_UNUSED(timing);
    }
    co_await gate;
    co_return race->inTime;
}
