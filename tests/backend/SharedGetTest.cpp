// Identical GETs on their way at the same time share one request and its
// answer; anything that could make the answers differ keeps them apart.

#include "BackendFixture.h"

#include "platform/core/AppError.h"

#include <functional>

using SharedGets = BackendFixture;
using namespace std::chrono_literals;

namespace {

// The 300 ms delay leaves a request unanswered while the next caller starts, so both are on their
// way at the same time. Tests that share or separate GETs depend on this overlap.
ScriptedResponse slowPong() {
    ScriptedResponse response = ScriptedResponse::json(200, R"({"name":"pong"})");
    response.delay = 300ms;
    return response;
}

} // namespace

// Three equal GETs start back to back and must end with one recorded request and three answers.
// Two more rounds then check that a finished answer is not reused and that a shared failure is
// given to both waiting callers.
TEST_F(SharedGets, IdenticalGetsOnTheirWayTogetherSendOneRequestAndEachGetsTheAnswer) {
    server.route("GET", QStringLiteral("/api/v1/ping"), slowPong());
    Started<Pong> a(getPong());
    Started<Pong> b(getPong());
    Started<Pong> c(getPong());
    ASSERT_TRUE(waitUntil([&] { return a.done() && b.done() && c.done(); }));
    for (const Started<Pong> *caller : {&a, &b, &c}) {
        EXPECT_EQ(caller->result().name, QStringLiteral("pong"));
    }
    EXPECT_EQ(server.requests().size(), 1);

    // Once answered, the next one goes out again: nothing is kept.
    EXPECT_EQ(runSync(getPong()).name, QStringLiteral("pong"));
    // The list was not cleared since the shared round, so 2 is that one request plus the fresh
    // one.
    EXPECT_EQ(server.requests().size(), 2);

    // A failure reaches every caller that shared the request.
    server.clearRequests();
    // The failure is delayed as well; otherwise the second caller might not find the first request
    // still running.
    ScriptedResponse refused = ScriptedResponse::json(404, "{}");
    refused.delay = 300ms;
    server.route("GET", QStringLiteral("/api/v1/ping"), refused);
    Started<Pong> d(getPong());
    Started<Pong> e(getPong());
    ASSERT_TRUE(waitUntil([&] { return d.done() && e.done(); }));
    EXPECT_THROW(d.result(), APIError);
    EXPECT_THROW(e.result(), APIError);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SharedGets, WhatCouldChangeTheAnswerKeepsRequestsApart) {
    // Each row changes one thing, either through what runs in between or through the second GET
    // itself. The first GET is the same plain one in every row.
    struct Case {
        const char *name;
        // Runs between the first GET and the second one.
        std::function<void()> between;
        std::function<QCoro::Task<Pong>()> second;
    };
    const auto plain = [this] {
        return getPong();
    };
    const QList<Case> cases = {
        {"another query", [] {},
         [this] {
             return api.request<Pong>(QStringLiteral("ping"), "GET", QueryItems{{"page", "2"}},
                                      &Pong::fromJson);
         }},
        {"another token", [this] { tokens.saveToken(QStringLiteral("new-token")); }, plain},
        {"another caller header", [] {},
         [this] {
             return api.request<Pong>(QStringLiteral("ping"), "GET", std::nullopt, &Pong::fromJson, {},
                                      {{QStringLiteral("x-ks-language"), QStringLiteral("de")}});
         }},
        {"another waiting budget", [] {},
         [this] {
             return getPong(QStringLiteral("ping"), RequestContext::withoutWaiting());
         }},
        {"a change sent in between",
         [this] {
             // The PUT has no delay, so it can finish while the first GET still waits out its 300
             // ms. The second GET then starts after a completed change and must not take an answer
             // asked for before it.
             Started<HttpReply> change(
                 api.sendRaw(QStringLiteral("notes/update"), "PUT", QJsonObject{}, {}, {}, std::nullopt));
             // A failed ASSERT in a lambda returns from the lambda only, so the test body carries
             // on with the second GET.
             ASSERT_TRUE(waitUntil([&] { return change.done(); }));
         },
         plain},
    };
    server.route("GET", QStringLiteral("/api/v1/ping"), slowPong());
    server.route("PUT", QStringLiteral("/api/v1/notes/update"), ScriptedResponse::json(200, "{}"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The row with another token leaves new-token behind, so the starting token is put back
        // before each first GET.
        tokens.saveToken(QStringLiteral("old-token"));
        Started<Pong> first(getPong());
        c.between();
        Started<Pong> second(c.second());
        ASSERT_TRUE(waitUntil([&] { return first.done() && second.done(); }));
        EXPECT_EQ(first.result().name, QStringLiteral("pong"));
        EXPECT_EQ(second.result().name, QStringLiteral("pong"));
        // The filter on method and path keeps the PUT of the last row out of the count.
        EXPECT_EQ(server.requests("GET", QStringLiteral("/api/v1/ping")).size(), 2);
    }
}

TEST_F(SharedGets, ACallerWhoCancelsLeavesAloneAndTheLastOneToLeaveEndsTheRequest) {
    server.route("GET", QStringLiteral("/api/v1/ping"), slowPong());
    CancelToken leaving;
    Started<Pong> left(getPong(QStringLiteral("ping"), RequestContext::cancellable(leaving)));
    Started<Pong> staying(getPong());
    leaving.cancel();
    ASSERT_TRUE(waitUntil([&] { return left.done(); }));
    // Checked as soon as the cancelled caller has ended, while the 300 ms answer should still be
    // outstanding. If leaving had to wait for the reply, both callers would be done here.
    EXPECT_FALSE(staying.done()) << "the cancelled caller waited for the answer";
    EXPECT_THROW(left.result(), CancelledError);
    ASSERT_TRUE(waitUntil([&] { return staying.done(); }));
    EXPECT_EQ(staying.result().name, QStringLiteral("pong"));
    EXPECT_EQ(server.requests().size(), 1);

    // Every caller gone: the request is abandoned, and a newcomer sends its own
    // instead of joining one that can only end cancelled.
    CancelToken one;
    CancelToken two;
    Started<Pong> x(getPong(QStringLiteral("ping"), RequestContext::cancellable(one)));
    Started<Pong> y(getPong(QStringLiteral("ping"), RequestContext::cancellable(two)));
    one.cancel();
    two.cancel();
    ASSERT_TRUE(waitUntil([&] { return x.done() && y.done(); }));
    EXPECT_THROW(x.result(), CancelledError);
    EXPECT_THROW(y.result(), CancelledError);
    EXPECT_EQ(runSync(getPong()).name, QStringLiteral("pong"));
}
