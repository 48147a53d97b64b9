/*
 * Exercises the renewal of an expired access token, which status 433 signals. A request answered
 * with 433 leads to a POST to the refresh route with the old token, after which the new token is
 * stored and the request is sent again. The tests watch three things together: the requests the
 * server recorded, the stored token, and the refusals counter, which tells a real sign-out from a
 * passing failure. The fixture starts with old-token stored, and the tests rely on that.
 */
#include "BackendFixture.h"

#include "platform/json/JsonError.h"

using TokenRefresh = BackendFixture;

namespace {

const QString refreshPath = QStringLiteral("/api/v1/auth/refresh");

} // namespace

TEST_F(TokenRefresh, ExpiredTokenIsRenewedOnceAndTheRequestResent) {
    // The answers are used in order, so the first send gets 433 and the resend gets the good one.
    server.routeSequence("GET", QStringLiteral("/api/v1/ping"), {pong(433), pong()});
    server.route("POST", refreshPath, refreshed("new-token"));

    EXPECT_EQ(runSync(getPong()).name, QStringLiteral("pong"));

    const auto refreshes = server.requests("POST", refreshPath);
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].header("authorization"), "Bearer old-token");
    EXPECT_FALSE(refreshes[0].hasHeader("content-type"));
    EXPECT_EQ(refreshes[0].header("x-ks-platform"), "macos");
    const auto pings = server.requests("GET", QStringLiteral("/api/v1/ping"));
    ASSERT_EQ(pings.size(), 2);
    EXPECT_EQ(pings[1].header("authorization"), "Bearer new-token");
    // The resend counts as a new request with its own id, but it stays in the same session.
    EXPECT_NE(pings[1].header("x-request-id"), pings[0].header("x-request-id"));
    EXPECT_EQ(pings[1].header("x-session-id"), pings[0].header("x-session-id"));
    EXPECT_EQ(tokens.currentToken(), QStringLiteral("new-token"));
}

TEST_F(TokenRefresh, ConcurrentExpiriesShareOneRefresh) {
    // Two different requests (identical ones would share one request anyway).
    for (const QString path : {QStringLiteral("/api/v1/ping"), QStringLiteral("/api/v1/echo")}) {
        // The answer depends on the token instead of the order: each path gives 200 only to
        // new-token. Both requests therefore have to be resent with the renewed token, whichever
        // expires first.
        server.routeHandler("GET", path, [](const RecordedRequest &request) {
            return ScriptedResponse::json(request.header("authorization") == "Bearer new-token" ? 200 : 433,
                                          R"({"name":"pong"})");
        });
    }
    ScriptedResponse slowRefresh = refreshed("new-token");
    // Keeps the refresh open for 100 ms, so that the second 433 arrives while it is still running.
    slowRefresh.delay = std::chrono::milliseconds(100);
    server.route("POST", refreshPath, slowRefresh);

    Started<Pong> first(getPong());
    Started<Pong> second(getPong(QStringLiteral("echo")));
    ASSERT_TRUE(waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(first.result().name, QStringLiteral("pong"));
    EXPECT_EQ(second.result().name, QStringLiteral("pong"));
    // One refresh serves both, and each path is seen twice: once with the old token and once with
    // the new.
    EXPECT_EQ(server.requests("POST", refreshPath).size(), 1);
    EXPECT_EQ(server.requests("GET", QStringLiteral("/api/v1/ping")).size(), 2);
    EXPECT_EQ(server.requests("GET", QStringLiteral("/api/v1/echo")).size(), 2);
}

// The route keeps answering 433, even to the new token. One renewal and one resend are allowed,
// then the caller gets unauthorized instead of a loop.
TEST_F(TokenRefresh, ExpiryAgainAfterTheRenewalIsUnauthorized) {
    server.route("GET", QStringLiteral("/api/v1/ping"), pong(433));
    server.route("POST", refreshPath, refreshed("new-token"));
    try {
        runSync(getPong());
        ADD_FAILURE() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::unauthorized);
    }
    EXPECT_EQ(server.requests("POST", refreshPath).size(), 1);
    EXPECT_EQ(server.requests("GET", QStringLiteral("/api/v1/ping")).size(), 2);
    // The renewal itself succeeded, so this ending is not announced as a refusal.
    EXPECT_EQ(refusals, 0);
}

TEST_F(TokenRefresh, OnlyARealRefusalSignsOut) {
    // answer is what the refresh route returns, and refused is how many refusals must be announced
    // for it.
    struct Case {
        ScriptedResponse answer;
        APIError::Kind error;
        int refused;
    };
    // 400, 401, 403 and 433 count as refusals, and so does an HTTP 200 whose envelope says 401.
    // The rest, among them 404, 429 and even 201, are server errors and must not sign the user
    // out.
    const QList<Case> cases = {
        {ScriptedResponse::json(400, "{}"), APIError::Kind::unauthorized, 1},
        {ScriptedResponse::json(401, "{}"), APIError::Kind::unauthorized, 1},
        {ScriptedResponse::json(403, "{}"), APIError::Kind::unauthorized, 1},
        {ScriptedResponse::json(200, R"({"status_code":401,"success":false,"message":"no","errors":[]})"),
         APIError::Kind::unauthorized, 1},
        {ScriptedResponse::json(433, "{}"), APIError::Kind::unauthorized, 1},
        {ScriptedResponse::json(404, "{}"), APIError::Kind::serverError, 0},
        {ScriptedResponse::json(201, "{}"), APIError::Kind::serverError, 0},
        {ScriptedResponse::json(408, "{}"), APIError::Kind::serverError, 0},
        {ScriptedResponse::json(429, "{}"), APIError::Kind::serverError, 0},
        {ScriptedResponse::json(500, "{}"), APIError::Kind::serverError, 0},
        {ScriptedResponse::json(503, "{}"), APIError::Kind::serverError, 0},
    };
    server.route("GET", QStringLiteral("/api/v1/ping"), pong(433));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.status);
        // The counter adds up over the whole test, so it is reset for each row.
        refusals = 0;
        server.route("POST", refreshPath, c.answer);
        try {
            // No waiting: transient answers end at once.
            runSync(getPong(QStringLiteral("ping"), RequestContext::withoutWaiting()));
            ADD_FAILURE() << "no error";
        } catch (const APIError &error) {
            EXPECT_EQ(error.kind(), c.error) << error.what();
        }
        EXPECT_EQ(refusals, c.refused);
        // The stored token stays in place in every row, even after a refusal.
        EXPECT_EQ(tokens.currentToken(), QStringLiteral("old-token"));
    }
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(TokenRefresh, RateLimitedRefreshIsWaitedOutWithTheCallersBudget) {
    server.routeSequence("GET", QStringLiteral("/api/v1/ping"), {pong(433), pong()});
    ScriptedResponse limited = ScriptedResponse::json(429, "{}");
    // Only the first of the three failing answers names a waiting time, so the others show the
    // default.
    limited.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("7")));
    server.routeSequence("POST", refreshPath,
                         {limited, ScriptedResponse::json(502, "{}"), ScriptedResponse::json(503, "{}"),
                          refreshed("new-token")});
    EXPECT_EQ(finish(getPong()).name, QStringLiteral("pong"));
    EXPECT_EQ(waits(), (QList<double>{7, 30, 30})); // no header: 30 s
    EXPECT_EQ(refusals, 0);
    // The count of slow requests must be back at 0 once the waiting is over.
    EXPECT_EQ(retryStatus.slowRequests(), 0);

    // Transient answers past the budget end as a server failure, not a sign-out.
    server.route("GET", QStringLiteral("/api/v1/ping"), pong(433));
    ScriptedResponse failing = ScriptedResponse::json(500, "{}");
    // A Retry-After of 0 does not mean an immediate retry: the waits checked below are 2 s and
    // then 5 s.
    failing.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("0")));
    server.route("POST", refreshPath, failing);
    try {
        // The budget is 20 s. After waits of 2 and 5 s the request gives up, although that adds up
        // to only 7 s.
        finish(getPong(QStringLiteral("ping"), RequestContext{20.0, {}}));
        ADD_FAILURE() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::serverError);
    }
    // mid(3) skips the waits of 7, 30 and 30 s recorded in the first half.
    EXPECT_EQ(waits().mid(3), (QList<double>{2, 5}));
    EXPECT_EQ(refusals, 0);
}

TEST_F(TokenRefresh, ARefusalSeenByManyIsAnnouncedOnceAndTheNextExpiryTriesAgain) {
    server.route("GET", QStringLiteral("/api/v1/ping"), pong(433));
    ScriptedResponse refused = ScriptedResponse::json(401, "{}");
    // The delay keeps the refusal pending while both callers wait for it.
    refused.delay = std::chrono::milliseconds(100);
    server.route("POST", refreshPath, refused);

    Started<Pong> first(getPong());
    Started<Pong> second(getPong());
    ASSERT_TRUE(waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_THROW(first.result(), APIError);
    EXPECT_THROW(second.result(), APIError);
    EXPECT_EQ(server.requests("POST", refreshPath).size(), 1);
    EXPECT_EQ(refusals, 1);

    server.route("POST", refreshPath, refreshed("new-token"));
    server.route("GET", QStringLiteral("/api/v1/ping"), pong());
    // The stored token has to equal the stale one passed below; otherwise the refresher would
    // return the stored token without asking the server.
    tokens.saveToken(QStringLiteral("old-token"));
    EXPECT_EQ(runSync(refresher.refreshToken(QStringLiteral("old-token"))), QStringLiteral("new-token"));
    // One refused refresh and one successful one: the earlier refusal is not remembered.
    EXPECT_EQ(server.requests("POST", refreshPath).size(), 2);
}

TEST_F(TokenRefresh, AStaleTokenAlreadyReplacedNeedsNoRefresh) {
    // The stale token differs from the stored one, so someone has already renewed it and the
    // stored token is returned as it is.
    EXPECT_EQ(runSync(refresher.refreshToken(QStringLiteral("older-token"))), QStringLiteral("old-token"));
    EXPECT_TRUE(server.requests().isEmpty());

    // Without a stale token the refresh always runs.
    server.route("POST", refreshPath, refreshed("new-token"));
    EXPECT_EQ(runSync(refresher.refreshToken(std::nullopt)), QStringLiteral("new-token"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(TokenRefresh, ATokenChangedDuringTheRefreshIsKept) {
    server.route("GET", QStringLiteral("/api/v1/ping"), pong(433));
    // The handler changes the stored token while the refresh is being answered, so the answer
    // belongs to a token that is no longer in use.
    server.routeHandler("POST", refreshPath, [this](const RecordedRequest &) {
        tokens.saveToken(QStringLiteral("someone-else")); // signed in again meanwhile
        return refreshed("new-token");
    });
    // The new token is dropped and the request ends as cancelled. It is not resent with the other
    // sign-in's token, hence the single GET counted below.
    EXPECT_THROW(runSync(getPong()), CancelledError);
    EXPECT_EQ(tokens.currentToken(), QStringLiteral("someone-else"));
    EXPECT_EQ(server.requests("GET", QStringLiteral("/api/v1/ping")).size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("Network Error: ")));
}

TEST_F(TokenRefresh, AnUndecodableRefreshAnswerIsNotARefusal) {
    server.route("GET", QStringLiteral("/api/v1/ping"), pong(433));
    server.route("POST", refreshPath,
                 ScriptedResponse::json(200,
                                        R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                        R"("data":{"token":"new-token"}})"));
    // The answer reports success, but its data holds nothing beyond a token and does not decode.
    // The JsonError reaches the caller unchanged, and the token it contained is not stored.
    EXPECT_THROW(runSync(getPong()), JsonError);
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(tokens.currentToken(), QStringLiteral("old-token"));
}
