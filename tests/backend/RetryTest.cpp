/*
 * Exercises the waiting and resending that follow a 503 answer. The scripted server supplies the
 * answers, a controllable clock stands in for real sleeping and records each wait, and retryStatus
 * counts the requests that are currently slow. Each wait is the larger of the server's Retry-After
 * and the next schedule step, and it is taken only if it fits the request's remaining budget. The
 * tests check the waits, the number of sends, the final outcome and that the slow count returns to
 * zero.
 */
#include "BackendFixture.h"

#include <QSignalSpy>
#include <limits>

using ServiceRetry = BackendFixture;

namespace {

// Without an argument the header is left out altogether, which counts as 30 seconds, whereas "0"
// leaves the wait to the schedule.
ScriptedResponse unavailable(std::optional<QByteArray> retryAfter = std::nullopt) {
    ScriptedResponse response = ScriptedResponse::json(503, "{}");
    if (retryAfter) {
        response.headers.append(qMakePair(QByteArray("Retry-After"), *retryAfter));
    }
    return response;
}

constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(ServiceRetry, WaitsByTheScheduleUntilTheBudgetIsSpent) {
    struct Case {
        const char *name;
        std::optional<QByteArray> retryAfter;
        // An absent budget turns retrying off, and the 503 surfaces as serverError. A budget of
        // zero also allows no wait but ends in temporarilyUnavailable.
        std::optional<double> budget;
        QList<double> waits;
        APIError::Kind outcome;
    };
    // The schedule steps are 2, 5, 15, 30, 30, 60, 60 and then 120 repeatedly. With "45" the first
    // five steps are raised to 45, giving 225, the two 60s make 345 and four 120s make 825; a
    // fifth would reach 945 and exceed 900. A wait that uses up the budget exactly is still taken.
    // NaN, infinity and anything over a day end the request even when the budget is unlimited.
    const QList<Case> cases = {
        {"missing header",
         std::nullopt,
         900,
         {30, 30, 30, 30, 30, 60, 60, 120, 120, 120, 120, 120},
         APIError::Kind::temporarilyUnavailable},
        {"zero",
         "0",
         900,
         {2, 5, 15, 30, 30, 60, 60, 120, 120, 120, 120, 120},
         APIError::Kind::temporarilyUnavailable},
        {"45",
         "45",
         900,
         {45, 45, 45, 45, 45, 60, 60, 120, 120, 120, 120},
         APIError::Kind::temporarilyUnavailable},
        {"exactly the budget", "900", 900, {900}, APIError::Kind::temporarilyUnavailable},
        {"over the budget", "901", 900, {}, APIError::Kind::temporarilyUnavailable},
        {"budget absent", "0", std::nullopt, {}, APIError::Kind::serverError},
        {"budget zero", "0", 0, {}, APIError::Kind::temporarilyUnavailable},
        {"not a number", "nan", 900, {}, APIError::Kind::temporarilyUnavailable},
        {"infinite wait, unlimited budget", "inf", infinity, {}, APIError::Kind::temporarilyUnavailable},
        {"over a day, unlimited budget", "86401", infinity, {}, APIError::Kind::temporarilyUnavailable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded waits pile up over the cases, so each case compares only those added after
        // this point.
        const qsizetype before = waits().size();
        server.clearRequests();
        server.route("GET", QStringLiteral("/api/v1/ping"), unavailable(c.retryAfter));
        try {
            finish(getPong(QStringLiteral("ping"), RequestContext{c.budget, {}}));
            ADD_FAILURE() << "no error";
        } catch (const APIError &error) {
            EXPECT_EQ(error.kind(), c.outcome) << error.what();
        }
        EXPECT_EQ(waits().mid(before), c.waits);
        // One initial send, plus one resend after each wait.
        EXPECT_EQ(server.requests().size(), c.waits.size() + 1);
        EXPECT_EQ(retryStatus.slowRequests(), 0);
        EXPECT_FALSE(retryStatus.isSlow());
    }
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(ServiceRetry, UnlimitedBudgetKeepsWaitingAtTheLongestStep) {
    // Eleven refusals give eleven waits. Retry-After 1 is below every step, so the schedule alone
    // decides, and it stays at 120 once it gets there.
    QList<ScriptedResponse> answers(11, unavailable("1"));
    answers.append(pong());
    server.routeSequence("GET", QStringLiteral("/api/v1/ping"), answers);
    EXPECT_EQ(finish(getPong(QStringLiteral("ping"), RequestContext::unlimited())).name,
              QStringLiteral("pong"));
    EXPECT_EQ(waits(), (QList<double>{2, 5, 15, 30, 30, 60, 60, 120, 120, 120, 120}));
}

TEST_F(ServiceRetry, ResendsTheSameRequestAndEndsWithTheNextOutcome) {
    // The first wait is 12.5 because that exceeds the 2-second step. The second answer has no
    // header, so its 30 outweighs the 5-second step. The 404 is not retried and ends the request
    // with its own error and body.
    server.routeSequence("GET", QStringLiteral("/api/v1/ping"),
                         {unavailable("12.5"), unavailable(), ScriptedResponse::json(404, "missing")});
    try {
        finish(getPong());
        ADD_FAILURE() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::responseError);
        EXPECT_EQ(error.data(), std::optional<QByteArray>("missing"));
    }
    EXPECT_EQ(waits(), (QList<double>{12.5, 30}));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 3);
    // A resend keeps the request id, so all three sends count as one request.
    EXPECT_EQ(sent[0].header("x-request-id"), sent[2].header("x-request-id"));
    EXPECT_EQ(retryStatus.slowRequests(), 0);
}

TEST_F(ServiceRetry, CountsARequestSlowFromItsSecondWaitAcrossRequests) {
    QSignalSpy notices(&retryStatus, &ServiceRetryStatus::isSlowChanged);
    server.routeSequence("GET", QStringLiteral("/api/v1/a"), {unavailable("0"), unavailable("0"), pong()});
    server.routeSequence("GET", QStringLiteral("/api/v1/b"), {unavailable("0"), unavailable("0"), pong()});

    Started<Pong> a(getPong(QStringLiteral("a")));
    Started<Pong> b(getPong(QStringLiteral("b")));
    // Two pending sleeps mean that both requests have received their 503. Moving the clock earlier
    // could miss a sleep that had not started.
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() == 2; }));
    EXPECT_EQ(retryStatus.slowRequests(), 0); // first waits are never counted
    // Two seconds is the first schedule step, so this releases both waits together, and the second
    // 503 leads to the 5-second step.
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() == 2; }));
    EXPECT_EQ(retryStatus.slowRequests(), 2);
    EXPECT_TRUE(retryStatus.isSlow());

    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return a.done() && b.done(); }));
    EXPECT_EQ(a.result().name, QStringLiteral("pong"));
    EXPECT_EQ(b.result().name, QStringLiteral("pong"));
    EXPECT_EQ(retryStatus.slowRequests(), 0);
    EXPECT_FALSE(retryStatus.isSlow());
    // The signal follows the count and not just the flag: going from one slow request to two
    // leaves isSlow true but is still announced.
    EXPECT_EQ(notices.size(), 4); // two begins, two ends

    retryStatus.endSlowRequest(); // never below zero, still announced
    EXPECT_EQ(retryStatus.slowRequests(), 0);
    EXPECT_EQ(notices.size(), 5);
}

TEST_F(ServiceRetry, CancellingDuringACountedWaitUncountsAndStops) {
    server.route("GET", QStringLiteral("/api/v1/ping"), unavailable("0"));
    CancelToken cancel;
    Started<Pong> running(getPong(QStringLiteral("ping"), RequestContext::cancellable(cancel)));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() == 1; }));
    // Ends the first wait, which is not counted. The second one is, so the cancellation below hits
    // a request that has to give its count back.
    clock.advanceToNextSleep();
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() == 1; }));
    EXPECT_TRUE(retryStatus.isSlow());

    cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return running.done(); }));
    EXPECT_THROW(running.result(), CancelledError);
    EXPECT_EQ(retryStatus.slowRequests(), 0);
    // The first send and one resend; cancelling during the second wait prevents a third.
    EXPECT_EQ(server.requests().size(), 2);

    // An already cancelled request sends nothing.
    EXPECT_THROW(finish(getPong(QStringLiteral("ping"), RequestContext::cancellable(cancel))),
                 CancelledError);
    EXPECT_EQ(server.requests().size(), 2);
}
