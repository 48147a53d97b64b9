// The device push token sent as the profile's "notifyToken".

#include "BackendFixture.h"
#include "sync/PushNotificationProcessor.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The five switches alternate between true and false, so mixing up neighbouring fields in the
// update would show. There is no notifyToken here, while userId and email are fields the update
// must not send back.
const QByteArray profile =
    R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":{"userId":7,"fullName":"Ada",)"
    R"("email":"ada@example.com","autoGenerateTitle":true,"autoGenerateSummary":false,)"
    R"("liveTranscriptionEnabled":true,"autoGenerateTasks":false,"autoGenerateTags":true}})";
// Its notifyToken "x" differs from the tokens the tests send, so a remembered token can be told
// apart from one copied out of the reply.
const QByteArray updated =
    R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":{"userId":7,"fullName":"Ada",)"
    R"("email":"ada@example.com","autoGenerateTitle":true,"autoGenerateSummary":false,)"
    R"("liveTranscriptionEnabled":true,"autoGenerateTasks":false,"autoGenerateTags":true,"notifyToken":"x"}})";
// A refusal comes with HTTP status 200 and success false, unlike a failed request, which has an
// error status.
const QByteArray refused = R"({"status_code":200,"success":false,"message":"no","errors":[],"data":null})";

// A sync started now whose end the test waits for later.
QCoro::Task<bool> ended(QCoro::Task<void> sync) {
    // Gives the void task a bool result, because Started<void> has no value that its result()
    // could return. The task is a parameter of this coroutine and so lives until it has ended.
    co_await std::move(sync);
    co_return true;
}

} // namespace

// The sync state is static and outlives a processor, so it is reset before and after each test;
// otherwise a token remembered in one test would suppress the sending in the next.
class DeviceTokenSyncTest : public BackendFixture {
protected:
    DeviceTokenSyncTest() { PushNotificationProcessor::resetDeviceTokenSync(); }
    ~DeviceTokenSyncTest() override { PushNotificationProcessor::resetDeviceTokenSync(); }

    // A sync reads the profile and then updates it at the same path, so the two answers are told
    // apart by method alone. By default both succeed.
    void answerProfile(const ScriptedResponse &read = ScriptedResponse::json(200, profile),
                       const ScriptedResponse &update = ScriptedResponse::json(200, updated)) {
        server.route("GET", "/api/v1/users/me", read);
        server.route("PATCH", "/api/v1/users/me", update);
    }
    QStringList sentTokens() const {
        QStringList sent;
        for (const auto &request : server.requests("PATCH", "/api/v1/users/me")) {
            // A body without the key adds an empty string, so such a request still shows up in the
            // list.
            sent.append(QJsonDocument::fromJson(request.body).object().value("notifyToken").toString());
        }
        return sent;
    }

    PushNotificationProcessor processor{api};
};

TEST_F(DeviceTokenSyncTest, SendsTheTokenWithTheProfileUnchangedOnceAndAgainAfterAReset) {
    answerProfile();
    runSync(processor.syncDeviceToken(QStringLiteral("a1b2")));
    ASSERT_EQ(sentTokens(), QStringList{"a1b2"});
    // Compares the whole object, so an extra key fails as much as a lost or changed one.
    const QJsonObject body =
        QJsonDocument::fromJson(server.requests("PATCH", "/api/v1/users/me").first().body).object();
    EXPECT_EQ(body, (QJsonObject{{"fullName", "Ada"},
                                 {"autoGenerateTitle", true},
                                 {"autoGenerateSummary", false},
                                 {"liveTranscriptionEnabled", true},
                                 {"autoGenerateTasks", false},
                                 {"autoGenerateTags", true},
                                 {"notifyToken", "a1b2"}}));
    EXPECT_EQ(PushNotificationProcessor::lastSyncedDeviceToken(), "a1b2");

    runSync(processor.syncDeviceToken(QStringLiteral("a1b2")));
    runSync(processor.syncDeviceToken(QString()));
    // Still the one GET and one PATCH of the first sync: neither the token already sent nor an
    // empty one causes a request.
    EXPECT_EQ(server.requests().size(), 2);

    PushNotificationProcessor::resetDeviceTokenSync(); // signed out and in again
    runSync(processor.syncDeviceToken(QStringLiteral("a1b2")));
    // The reset forgets the token, so the same value is sent a second time.
    EXPECT_EQ(sentTokens(), (QStringList{"a1b2", "a1b2"}));
    EXPECT_TRUE(logLines.filter("Failed to sync push token").isEmpty());
}

TEST_F(DeviceTokenSyncTest, FailuresAreLoggedRefusalsAreSilentAndNeitherRemembersTheToken) {
    // Each row scripts the two answers and says how many PATCH requests one attempt makes and
    // whether it logs. A read that fails or is refused ends the sync before the PATCH, hence 0.
    // Error statuses and undecodable replies are logged; refusals are not.
    const struct {
        const char *name;
        ScriptedResponse read;
        ScriptedResponse update;
        int patches;
        bool logs;
    } cases[] = {
        {"profile read fails", ScriptedResponse::json(500, "{}"), ScriptedResponse::json(200, updated), 0,
         true},
        {"profile refused", ScriptedResponse::json(200, refused), ScriptedResponse::json(200, updated), 0,
         false},
        {"profile undecodable", ScriptedResponse::json(200, "{}"), ScriptedResponse::json(200, updated), 0,
         true},
        {"update unauthorised", ScriptedResponse::json(200, profile), ScriptedResponse::json(401, "{}"), 1,
         true},
        {"update refused", ScriptedResponse::json(200, profile), ScriptedResponse::json(200, refused), 1,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the static state, recorded requests and log, so the counts below belong to this
        // case alone.
        PushNotificationProcessor::resetDeviceTokenSync();
        server.clearRequests();
        logLines.clear();
        answerProfile(c.read, c.update);
        for (int attempt = 0; attempt < 2; ++attempt) {
            runSync(processor.syncDeviceToken(QStringLiteral("cafe")));
        }
        // Nothing remembered: the second hand-over tried again.
        EXPECT_EQ(server.requests("GET", "/api/v1/users/me").size(), 2);
        // Two attempts double the count: "update refused" makes one PATCH per attempt, so 2 are
        // expected, and "profile refused" makes none.
        EXPECT_EQ(server.requests("PATCH", "/api/v1/users/me").size(), 2 * c.patches);
        EXPECT_EQ(logLines.filter("Failed to sync push token: ").size(), c.logs ? 2 : 0)
            << logLines.join('\n').toStdString();
        EXPECT_FALSE(PushNotificationProcessor::isSyncingDeviceToken());
        // Even where the PATCH was sent, a token that was not accepted must not count as synced.
        EXPECT_EQ(PushNotificationProcessor::lastSyncedDeviceToken(), std::nullopt);
    }
}

// The delayed profile answer keeps the first sync open while other tokens arrive. One waiting
// place is enough: "three" replaces "two", and "one" does not replace "three" because it is
// already being sent. The tokens sent are therefore "one" and "three".
TEST_F(DeviceTokenSyncTest, ANewerTokenHandedOverDuringASyncIsSentWhenItEnds) {
    ScriptedResponse slow = ScriptedResponse::json(200, profile);
    slow.delay = std::chrono::milliseconds(150);
    answerProfile(slow);

    // The task runs at once up to its first wait, so the syncing flag is already set in the next
    // line.
    Started<bool> first(ended(processor.syncDeviceToken(QStringLiteral("one"))));
    ASSERT_TRUE(PushNotificationProcessor::isSyncingDeviceToken());
    runSync(processor.syncDeviceToken(QStringLiteral("two")));
    runSync(processor.syncDeviceToken(QStringLiteral("three")));
    runSync(processor.syncDeviceToken(QStringLiteral("one"))); // the one in flight: not again
    // Shows that the three calls above returned while the first sync was still waiting for the
    // profile; without this the test could pass with syncs that simply ran in turn.
    EXPECT_TRUE(server.requests("PATCH", "/api/v1/users/me").isEmpty());
    finish(first);

    EXPECT_EQ(sentTokens(), (QStringList{"one", "three"}));
    EXPECT_EQ(PushNotificationProcessor::lastSyncedDeviceToken(), "three");
    EXPECT_FALSE(PushNotificationProcessor::isSyncingDeviceToken());
}

// The reset comes while the old sync waits for its profile. It clears the syncing flag at once, so
// a new session is not held up by the old request.
TEST_F(DeviceTokenSyncTest, ASyncOfAnEndedSessionLeavesTheNewSessionAlone) {
    ScriptedResponse slow = ScriptedResponse::json(200, profile);
    slow.delay = std::chrono::milliseconds(150);
    answerProfile(slow);

    Started<bool> stale(ended(processor.syncDeviceToken(QStringLiteral("old"))));
    PushNotificationProcessor::resetDeviceTokenSync(); // signed out meanwhile
    EXPECT_FALSE(PushNotificationProcessor::isSyncingDeviceToken());
    finish(stale);
    // The old sync is not cancelled and still sends its token, but its end must not record "old"
    // as synced, or the new session would start with a token it did not send.
    EXPECT_EQ(sentTokens(), QStringList{"old"});
    EXPECT_EQ(PushNotificationProcessor::lastSyncedDeviceToken(), std::nullopt);
}
