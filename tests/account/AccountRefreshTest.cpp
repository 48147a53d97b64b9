/*
 * Checks the account refresh against a scripted server and a session store owned by the fixture.
 * The table test runs service.refresh() once per case and compares the returned profile, the
 * cached bytes, the change notices and the requests sent. Another test checks the body of a
 * profile update. The last two drive ActiveAccountRefresh with a manual clock, so its ten-second
 * interval and its one-at-a-time rule are tested by moving that clock by hand.
 */
#include "account/AccountService.h"
#include "account/ActiveAccountRefresh.h"
#include "account/UserRepository.h"
#include "platform/core/AppNotices.h"

#include "BackendFixture.h"
#include "QStringPrinter.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

const QString profilePath = QStringLiteral("/api/v1/users/me");

// The profile of user 42 with its keys out of order and spaced.
const QByteArray unsortedProfile =
    R"({"email": "ada@example.com", "userId": 42, "fullName": "Ada", "autoGenerateTitle": true,
        "autoGenerateTags": false, "autoGenerateSummary": true, "liveTranscriptionEnabled": false,
        "autoGenerateTasks": true})";
// The same values with keys in alphabetical order and no spaces, which is the form the cases
// expect refresh() to write.
const QByteArray sortedProfile =
    R"({"autoGenerateSummary":true,"autoGenerateTags":false,"autoGenerateTasks":true,"autoGenerateTitle":true,)"
    R"("email":"ada@example.com","fullName":"Ada","liveTranscriptionEnabled":false,"userId":42})";

// Both arguments go in as raw JSON, so "null" and "false" arrive as literals. The status stays
// 200, which lets a case test the success flag alone.
ScriptedResponse envelope(const QByteArray &data, const QByteArray &success = "true") {
    return ScriptedResponse::json(200, R"({"status_code":200,"success":)" + success +
                                           R"(,"message":"ok","errors":[],"data":)" + data + "}");
}

// For user 42 and the default name this holds the same values as the two constants above, in yet
// another key order. The name is not escaped, so it must not contain quotes.
QByteArray profileOf(qint64 userId, const QString &name = QStringLiteral("Ada")) {
    return R"({"userId":)" + QByteArray::number(userId) + R"(,"fullName":")" + name.toUtf8() +
           R"(","email":"ada@example.com","autoGenerateTitle":true,"autoGenerateSummary":true,)"
           R"("liveTranscriptionEnabled":false,"autoGenerateTasks":true,"autoGenerateTags":false})";
}

class AccountRefreshTest : public BackendFixture {
protected:
    AccountRefreshTest() {
        AppNotices::instance().observe(AppNotices::RemoteAccountChanged, &observer,
                                       [this](const QVariantMap &info) {
                                           ++notices;
                                           EXPECT_TRUE(info.isEmpty());
                                       });
    }
    // Takes a QVariant so that a case can store the id with the wrong type, such as the text "42".
    void signIn(const QVariant &userID) {
        session.set(QStringLiteral("is_user_logged_in"), true);
        session.set(QStringLiteral("user_id_val"), userID);
    }

    // Declaration order matters: service is built from repository and session, so both have to
    // exist before it.
    MemoryDefaults session;
    UserRepository repository{api};
    AccountService service{&repository, session};
    QObject observer;
    int notices = 0;
};

// One row of the table: the session before the call, the server's reply, an optional change while
// the request is under way, and the expected results.
struct RefreshCase {
    const char *name;
    QVariant userID;                          // under "user_id_val"; invalid: none
    std::optional<QByteArray> cached;         // "user_details_data" before
    std::optional<ScriptedResponse> response; // none: no route
    std::function<void(Defaults &)> duringRequest;
    bool answered;                         // the profile comes back
    std::optional<QByteArray> cachedAfter; // "user_details_data" after
    int expectedNotices;
    int expectedRequests;
};

// With no user id, or one stored as text, no request goes out. A failed or unusable reply, another
// user's profile, or a session whose user id changed during the request gives no answer, leaves
// the cache as it was and sends no notice.
TEST_F(AccountRefreshTest, RefreshGuardsAndCacheWrites) {
    const QByteArray otherName = profileOf(42, QStringLiteral("Grace"));
    // The "same profile, other key order" row keeps its unsorted bytes with no notice, so profiles
    // are compared by content. A cached copy that does not decode or lacks members is replaced as
    // if there were none.
    const QList<RefreshCase> cases = {
        {"nobody signed in", {}, std::nullopt, envelope(profileOf(42)), {}, false, std::nullopt, 0, 0},
        {"user id stored as text",
         QStringLiteral("42"),
         sortedProfile,
         envelope(profileOf(42)),
         {},
         false,
         sortedProfile,
         0,
         0},
        {"no copy yet", qint64(42), std::nullopt, envelope(profileOf(42)), {}, true, sortedProfile, 1, 1},
        {"same profile, other key order",
         qint64(42),
         unsortedProfile,
         envelope(profileOf(42)),
         {},
         true,
         unsortedProfile,
         0,
         1},
        {"changed profile",
         qint64(42),
         sortedProfile,
         envelope(otherName),
         {},
         true,
         UserDetailsData::fromJson(Json::parseValue(otherName)).encodedSorted(),
         1,
         1},
        {"copy does not decode",
         qint64(42),
         QByteArray("not json"),
         envelope(profileOf(42)),
         {},
         true,
         sortedProfile,
         1,
         1},
        {"copy misses a member",
         qint64(42),
         QByteArray(R"({"userId":42})"),
         envelope(profileOf(42)),
         {},
         true,
         sortedProfile,
         1,
         1},
        {"profile of another user",
         qint64(42),
         std::nullopt,
         envelope(profileOf(43)),
         {},
         false,
         std::nullopt,
         0,
         1},
        {"success false",
         qint64(42),
         std::nullopt,
         envelope(profileOf(42), "false"),
         {},
         false,
         std::nullopt,
         0,
         1},
        {"data null", qint64(42), std::nullopt, envelope("null"), {}, false, std::nullopt, 0, 1},
        {"profile misses email",
         qint64(42),
         std::nullopt,
         envelope(R"({"userId":42,"fullName":"Ada"})"),
         {},
         false,
         std::nullopt,
         0,
         1},
        {"server error",
         qint64(42),
         sortedProfile,
         ScriptedResponse::json(500, "{}"),
         {},
         false,
         sortedProfile,
         0,
         1},
        {"signed out during the request", qint64(42), std::nullopt, envelope(profileOf(42)),
         [](Defaults &d) { d.remove(QStringLiteral("user_id_val")); }, false, std::nullopt, 0, 1},
        {"account switched during the request", qint64(42), sortedProfile, envelope(otherName),
         [](Defaults &d) { d.set(QStringLiteral("user_id_val"), qint64(7)); }, false, sortedProfile, 0, 1},
    };
    for (const RefreshCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the leftovers of the previous one are removed first. The
        // is_user_logged_in flag is not reset, so "nobody signed in" has to stay the first row to
        // run without it.
        session.remove(QStringLiteral("user_id_val"));
        session.remove(AccountService::userDetailsKey);
        server.clearRequests();
        notices = 0;
        if (c.userID.isValid()) {
            signIn(c.userID);
        }
        if (c.cached) {
            session.set(AccountService::userDetailsKey, *c.cached);
        }
        const ScriptedResponse response = *c.response;
        // The handler captures copies, so it does not depend on the case list staying alive.
        const auto duringRequest = c.duringRequest;
        server.routeHandler("GET", profilePath, [this, response, duringRequest](const RecordedRequest &) {
            // Runs once the request has reached the server but before the reply goes back, which
            // is the moment the sign-out and account-switch rows need.
            if (duringRequest) {
                duringRequest(session);
            }
            return response;
        });

        const std::optional<UserDetailsData> answer = runSync(service.refresh());

        EXPECT_EQ(answer.has_value(), c.answered);
        if (answer) {
            EXPECT_EQ(answer->userId, 42);
        }
        // Compares exact bytes; an expected nullopt means that nothing may be stored under the
        // key.
        EXPECT_EQ(session.data(AccountService::userDetailsKey), c.cachedAfter);
        EXPECT_EQ(notices, c.expectedNotices);
        EXPECT_EQ(server.requests().size(), c.expectedRequests);
        for (const RecordedRequest &request : server.requests()) {
            EXPECT_EQ(request.method, "GET");
            EXPECT_TRUE(request.body.isEmpty());
        }
    }
}

TEST_F(AccountRefreshTest, UpdateUserSendsThePatchBody) {
    server.route(
        "PATCH", profilePath,
        envelope(R"({"userId":42,"email":"ada@example.com","fullName":"Ada L","autoGenerateTitle":false,)"
                 R"("autoGenerateSummary":true,"liveTranscriptionEnabled":true,"autoGenerateTasks":false,)"
                 R"("autoGenerateTags":true,"notifyToken":null})"));
    // autoGenerateTitle, autoGenerateTasks and notifyToken are left at their defaults. The
    // comparison after the round trip through JSON covers them too.
    UpdateUserRequest request;
    request.fullName = QStringLiteral("Ada L");
    request.autoGenerateSummary = true;
    request.liveTranscriptionEnabled = true;
    request.autoGenerateTags = true;

    const UpdateUserResponse answer = runSync(repository.updateUser(request));

    ASSERT_TRUE(answer.data.has_value());
    EXPECT_EQ(answer.data->fullName, QStringLiteral("Ada L"));
    // The reply carries an explicit null here, which has to decode to no value.
    EXPECT_FALSE(answer.data->notifyToken.has_value());
    // Stops the test on a wrong count, so first() is not called on an empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = Json::parseObject(server.requests().first().body);
    EXPECT_FALSE(body.contains(QStringLiteral("notifyToken"))); // absent, not null
    EXPECT_EQ(UpdateUserRequest::fromJson(body), request);

    request.notifyToken = QStringLiteral("push-token");
    EXPECT_EQ(request.toJson().value(QStringLiteral("notifyToken")).toString(), QStringLiteral("push-token"));
}

TEST(ActiveAccountRefreshTest, ThrottlesToOneStartPerTenSeconds) {
    ManualClock clock;
    int started = 0;
    // This refresh finishes without suspending, so it is never still running at the next call and
    // the interval alone decides.
    ActiveAccountRefresh refresh(
        [&started]() -> QCoro::Task<void> {
            ++started;
            co_return;
        },
        clock);

    struct Step {
        // Relative to the step before; a negative value turns the clock back.
        int advanceMs;
        bool expected;
    };
    // The interval counts from the previous start; a clock that went back counts as recent.
    const QList<Step> steps = {{0, true},     {0, false},     {9999, false}, {1, true},
                               {5000, false}, {-6000, false}, {11000, true}};
    // Starts happen at 0, 10000 and 20000 ms. The call at 9999 is one millisecond early, the one
    // at 15000 is 5000 after the last start, and the step back to 9000 lies before that start. The
    // last step reaches 20000, exactly ten seconds after it.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        clock.setNow(clock.now().addMSecs(steps[i].advanceMs));
        EXPECT_EQ(refresh.refreshIfNeeded(), steps[i].expected);
    }
    EXPECT_EQ(started, 3);
}

TEST(ActiveAccountRefreshTest, NeverTwoAtOnceAndFreedWhenDone) {
    ManualClock clock;
    int started = 0;
    ActiveAccountRefresh refresh(
        [&]() -> QCoro::Task<void> {
            ++started;
            // Keeps the refresh suspended until the test moves the clock to the end of this sleep.
            auto sleeping = clock.sleep(std::chrono::seconds(60));
            co_await std::move(sleeping);
        },
        clock);

    EXPECT_TRUE(refresh.refreshIfNeeded());
    EXPECT_TRUE(refresh.isRunning());
    clock.setNow(clock.now().addSecs(30)); // past the interval, but the first still runs
    EXPECT_FALSE(refresh.refreshIfNeeded());
    clock.advanceToNextSleep();
    // Waits for the flag to clear, since the woken task may need the event loop to finish.
    EXPECT_TRUE(waitUntil([&] { return !refresh.isRunning(); }));
    EXPECT_TRUE(refresh.refreshIfNeeded());
    EXPECT_EQ(started, 2);
    // Ends the second refresh too, so that no suspended task outlives the clock and counter it
    // refers to.
    clock.advanceToNextSleep();
    EXPECT_TRUE(waitUntil([&] { return !refresh.isRunning(); }));
}

} // namespace
