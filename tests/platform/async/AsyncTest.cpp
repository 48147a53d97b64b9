/*
 * Tests the coroutine helpers: cancellation, sleeping, stale-result and lifetime checks, and
 * sharing one run between callers. Tasks run as soon as they are called, up to their first await,
 * so a test starts them, moves a ManualClock forward to resume them, and then reads counters or
 * lists they filled in. runSync() takes a task's value or rethrows its exception. The tests that
 * use SystemSleeper need real timers instead, except where the sleep is ended through its token or
 * by PendingSleeps::endAll().
 */
#include "platform/async/CancelToken.h"
#include "platform/async/Generation.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/async/ManualClock.h"
#include "platform/async/PendingSleeps.h"
#include "platform/async/SingleFlight.h"
#include "platform/async/Sleeper.h"
#include "platform/core/AppError.h"

#include "RunSync.h"

#include <QElapsedTimer>
#include <QObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A type of its own, so that EXPECT_THROW can tell this error from any other AppError.
struct Failure : AppError {
    Failure() : AppError(QStringLiteral("boom")) {}
};

// Suspends before it throws, so the exception has to come out through the task and not from the
// call that started it.
QCoro::Task<int> throwsAfterSleep(Sleeper &sleeper) {
    co_await sleeper.sleep(1ms);
    throw Failure();
}

// A task that counts the steps it took and stops at the first await after cancel.
QCoro::Task<int> stepper(ManualClock &clock, CancelToken cancel, int &steps) {
    for (int i = 0; i < 10; ++i) {
        co_await clock.sleep(100ms);
        // The sleep above isn't given the token, so a cancel is noticed only once the clock has
        // ended that sleep. Checking before the increment keeps the cancelled round out of the
        // count.
        cancel.throwIfCancelled();
        ++steps;
    }
    co_return steps;
}

// Sleeps for good, until a sleep throws; counts its frame's end in `ended`.
QCoro::Task<void> parked(Sleeper &sleeper, CancelToken cancel, std::shared_ptr<int> ended) {
    // A local's destructor runs however the frame ends. The counter is shared, so it outlives
    // whichever frame goes last.
    struct CountsEnd {
        std::shared_ptr<int> count;
        ~CountsEnd() { ++*count; }
    } countsEnd{std::move(ended)};
    for (;;) {
        // The loop has no exit of its own: an exception from this sleep is what ends it.
        auto sleeping = sleeper.sleep(1h, cancel);
        co_await std::move(sleeping);
    }
}

} // namespace

TEST(RunSync, ReturnsTheValueAndRethrowsTheTasksException) {
    EXPECT_EQ(runSync([]() -> QCoro::Task<int> { co_return 7; }()), 7);
    // This sleep is on a real timer, so runSync() has to keep waiting until it fires.
    EXPECT_THROW(runSync(throwsAfterSleep(SystemSleeper::shared())), Failure);
}

TEST(CancelToken, StopsATaskAtItsNextAwait) {
    ManualClock clock;
    CancelToken cancel;
    int steps = 0;
    auto task = stepper(clock, cancel, steps);
    // The second sleep is asked for while advance() is still running. It ends at 200 ms only
    // because the clock stands at 100 ms when the first one resumes; a clock that jumped straight
    // to 250 would give one step.
    clock.advance(250ms); // two steps done, third sleep pending
    EXPECT_EQ(steps, 2);
    cancel.cancel();
    // Moves the clock to 350 ms, past the third sleep's end at 300, where the task meets the
    // cancelled token.
    clock.advance(100ms);
    EXPECT_THROW(runSync(std::move(task)), CancelledError);
    EXPECT_EQ(steps, 2);
}

TEST(CancelToken, CallbacksRunOnceAndRemovedOnesNever) {
    CancelToken token;
    int first = 0, removed = 0;
    token.onCancel([&] { ++first; });
    const int id = token.onCancel([&] { ++removed; });
    token.removeCallback(id);
    // Copies share one state: cancelling the copy runs the callback, and the later cancel on the
    // original finds it already done.
    CancelToken copy = token;
    copy.cancel();
    token.cancel();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(token.isCancelled());
    int late = 0;
    // On a token that is already cancelled the callback runs at once, inside onCancel(). Nothing
    // stays registered, so the id is 0.
    EXPECT_EQ(token.onCancel([&] { ++late; }), 0);
    EXPECT_EQ(late, 1);
}

TEST(Sleeper, CancelWakesASystemSleepEarlyWithCancelledError) {
    CancelToken cancel;
    QElapsedTimer elapsed;
    elapsed.start();
    auto sleeping = SystemSleeper::shared().sleep(std::chrono::hours(1), cancel);
    // Fires from the event loop, so the cancel comes while runSync() is already waiting.
    QTimer::singleShot(10, [cancel] { cancel.cancel(); });
    EXPECT_THROW(runSync(std::move(sleeping)), CancelledError);
    // Far below the hour asked for, yet loose enough for a slow machine.
    EXPECT_LT(elapsed.elapsed(), 5000);
    // A sleep asked for with an already-cancelled token never starts.
    EXPECT_THROW(runSync(SystemSleeper::shared().sleep(1ms, cancel)), CancelledError);
}

TEST(ManualClock, ResumesSleepsInDeadlineOrderAndRecordsThem) {
    ManualClock clock;
    QStringList order;
    auto sleepThen = [](ManualClock &c, std::chrono::milliseconds d, QStringList &out, QString name)
        -> QCoro::Task<void> {
        co_await c.sleep(d);
        out.append(name);
    };
    // Started in a different order from their deadlines (300, 100, 200), so order of asking and
    // order of waking can't be confused.
    auto a = sleepThen(clock, 300ms, order, QStringLiteral("a"));
    auto b = sleepThen(clock, 100ms, order, QStringLiteral("b"));
    auto c = sleepThen(clock, 200ms, order, QStringLiteral("c"));
    const QDateTime start = clock.now();
    clock.advance(150ms);
    EXPECT_EQ(order, QStringList{QStringLiteral("b")});
    EXPECT_EQ(clock.pendingSleeps(), 2);
    // Jumps exactly to the nearest deadline: from 150 ms to 200, which wakes "c" and leaves "a"
    // for the advance after it.
    EXPECT_TRUE(clock.advanceToNextSleep());
    EXPECT_EQ(start.msecsTo(clock.now()), 200);
    clock.advance(1s);
    EXPECT_EQ(order, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    // Kept in the order of asking, and sleeps that are over stay in the list.
    EXPECT_EQ(clock.requestedSleeps(), (QList<std::chrono::milliseconds>{300ms, 100ms, 200ms}));
    EXPECT_FALSE(clock.advanceToNextSleep());
}

TEST(Generation, DropsTheCompletionOfAStaleGeneration) {
    ManualClock clock;
    Generation generation;
    QStringList applied;
    auto load = [](ManualClock &c, Generation &g, QStringList &out, QString result,
                   std::chrono::milliseconds took) -> QCoro::Task<void> {
        // Runs before the first await, so the token is taken when the load starts. The second
        // load's next() therefore makes the first one's token stale while both sleep.
        const auto token = g.next();
        co_await c.sleep(took);
        if (!g.isCurrent(token)) {
            co_return;
        }
        out.append(result);
    };
    auto slow = load(clock, generation, applied, QStringLiteral("first"), 500ms);
    auto fast = load(clock, generation, applied, QStringLiteral("second"), 100ms);
    // "second" wakes at 100 ms and is applied; "first" wakes at 500 ms, finds its token stale and
    // drops its result.
    clock.advance(1s);
    EXPECT_EQ(applied, QStringList{QStringLiteral("second")});
    generation.invalidate();
    EXPECT_FALSE(generation.isCurrent(generation.current() - 1));
}

TEST(LifetimeGuard, SeesTheObjectGoWhileSuspended) {
    ManualClock clock;
    auto *owner = new QObject;
    bool touched = false;
    auto member = [](ManualClock &c, QObject *self, bool &touchedFlag) -> QCoro::Task<void> {
        // Has to be made before the await, while the object surely exists. After it the guard is
        // asked, and self is not touched.
        LifetimeGuard alive(self);
        co_await c.sleep(10ms);
        if (!alive) {
            co_return;
        }
        touchedFlag = true;
    };
    auto task = member(clock, owner, touched);
    // The task is suspended here, which is the moment the guard is for.
    delete owner;
    clock.advance(10ms);
    runSync(std::move(task));
    EXPECT_FALSE(touched);

    QObject gone;
    LifetimeGuard guard(&gone);
    EXPECT_NO_THROW(guard.check());
}

TEST(SingleFlight, ThreeAwaitersShareOneRunAndItsOutcome) {
    ManualClock clock;
    SingleFlight<QString> flight;
    int runs = 0;
    // Counts how often the operation really starts; joining callers must not call it.
    auto start = [&]() -> QCoro::Task<QString> {
        ++runs;
        co_await clock.sleep(50ms);
        // Reads the counter after the sleep, so a second start in the meantime would show as
        // "token-2".
        co_return QStringLiteral("token-%1").arg(runs);
    };
    auto a = flight.run(start);
    auto b = flight.run(start);
    auto c = flight.run(start);
    EXPECT_TRUE(flight.isRunning());
    clock.advance(50ms);
    EXPECT_EQ(runSync(std::move(a)), QStringLiteral("token-1"));
    EXPECT_EQ(runSync(std::move(b)), QStringLiteral("token-1"));
    EXPECT_EQ(runSync(std::move(c)), QStringLiteral("token-1"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(flight.isRunning());

    // After it finished, the next call starts a new run; a failure reaches every joiner.
    auto failing = [&]() -> QCoro::Task<QString> {
        ++runs;
        co_await clock.sleep(10ms);
        throw Failure();
    };
    auto d = flight.run(failing);
    // Joins the failing run although it passes a different operation: start is never called, so it
    // gets Failure too and runs stays at 2.
    auto e = flight.run(start);
    clock.advance(10ms);
    EXPECT_THROW(runSync(std::move(d)), Failure);
    EXPECT_THROW(runSync(std::move(e)), Failure);
    EXPECT_EQ(runs, 2);
}

TEST(SingleFlight, VoidOperationsShareToo) {
    ManualClock clock;
    // With no value to hand out, completion itself is what the callers share.
    SingleFlight<void> flight;
    int runs = 0;
    auto start = [&]() -> QCoro::Task<void> {
        ++runs;
        co_await clock.sleep(5ms);
    };
    auto a = flight.run(start);
    auto b = flight.run(start);
    clock.advance(5ms);
    runSync(std::move(a));
    runSync(std::move(b));
    EXPECT_EQ(runs, 1);
}

TEST(PendingSleeps, ShutdownEndsEverySleepStillWaiting) {
    auto ended = std::make_shared<int>(0);
    {
        auto clock = std::make_unique<ManualClock>();
        CancelToken cancelled;
        // Started and let go, as owners leave their loops: on a clock that is
        // destroyed first, on a timer an hour away, and on a cancel whose
        // queued wake-up no event loop delivers.
        auto onClock = parked(*clock, {}, ended);
        auto onTimer = parked(SystemSleeper::shared(), {}, ended);
        auto onCancel = parked(SystemSleeper::shared(), cancelled, ended);
        cancelled.cancel();
        // The cancelled sleep still counts, because its wake-up is queued and no event loop has
        // run.
        EXPECT_EQ(PendingSleeps::count(), 3);
    }
    // The task handles, the token and the clock are gone by now, yet no coroutine frame has ended.
    EXPECT_EQ(*ended, 0);
    // Makes the waiting sleeps throw, which breaks the loops in parked() and destroys their
    // locals.
    PendingSleeps::endAll();
    EXPECT_EQ(*ended, 3);
    EXPECT_EQ(PendingSleeps::count(), 0);
}
