/*
 * Checks that the app gets a guest token when it has none, using the real backend client against a
 * local HTTP server. GuestToken is given a job that registers the device and saves the token from
 * the answer. The tests start waits on it, run the event loop until they end, and then look at
 * three places: the requests the server recorded, the token store and the log. They cover sharing
 * one registration between callers, trying again after a failure, and replacing a user's token.
 */
#include "account/GuestToken.h"
#include "account/AuthTokenStore.h"
#include "account/DeviceRegistrationRepository.h"
#include "account/KeychainTokenStorage.h"
#include "backend/APIService.h"
#include "backend/DefaultTokenProvider.h"
#include "backend/DeviceUUIDProvider.h"
#include "backend/HeaderProvider.h"
#include "backend/HttpTransport.h"
#include "backend/LanguageProvider.h"
#include "backend/ServiceRetryStatus.h"
#include "backend/TokenRefreshCoordinator.h"
#include "platform/async/ManualClock.h"
#include "platform/core/Log.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/keychain/MemoryKeychain.h"

#include "LocalHttpServer.h"
#include "RunSync.h"
#include "TestBackend.h"

#include "QStringPrinter.h"
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace {

// One registration that saves the answer's token, as the start-up's device registration does.
QCoro::Task<void> registerAndSave(DeviceRegistrationRepository *repository, AuthTokenStore *tokens) {
    // The coroutine holds bare pointers across its await, so the repository and the token store
    // have to outlive the task.
    DeviceRegistrationRequestModel request{QStringLiteral("host"), QStringLiteral("Mac"),
                                           QStringLiteral("Apple"), QStringLiteral("Linux 6.1.0"),
                                           QStringLiteral("mac")};
    auto registering = repository->registerDevice(request);
    const DeviceRegistrationResponse response = co_await std::move(registering);
    // An answer that reports no success or has no data is passed over without an exception, so
    // GuestToken sees a job that ended normally.
    if (response.success && response.data) {
        tokens->saveToken(response.data->token);
    }
}

ScriptedResponse registered(const QByteArray &token) {
    // The token is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    return ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                       R"("data":{"token":")" +
                                           token + R"(","device_id":3,"user_id":0}})");
}

// The guest token over a backend client that talks to a LocalHttpServer.
class GuestTokenTest : public ::testing::Test {
protected:
    GuestTokenTest() {
        // The memory slot is shared by all stores in the process. It is cleared before and after
        // each test so that a token from one does not show up in the next.
        AuthTokenStore::resetMemorySlot();
        // Runs after the members are built, so the backend already exists; the address has to be
        // in place before the first request goes out.
        qputenv("CORVANE_API_BASE_URL", (server.baseUrl().toString() + QStringLiteral("/api/v1")).toUtf8());
        Log::setSink([this](const QString &line) { lines.append(line); });
    }
    ~GuestTokenTest() override {
        // The sink uses this object's `lines`, so it is removed while that member still exists.
        Log::setSink({});
        qunsetenv("CORVANE_API_BASE_URL");
        AuthTokenStore::resetMemorySlot();
    }

    // Counts this one route, so other traffic would not disturb the checks.
    QList<RecordedRequest> registrations() const {
        return server.requests("POST", QStringLiteral("/api/v1/auth/device/register"));
    }
    // Runs the event loop until `task` ends; true when it did.
    static bool finishes(QCoro::Task<void> task) {
        try {
            // A std::runtime_error, whether from the wait or from the task itself, turns into
            // false, so a test reports a failed expectation instead of stopping on an exception.
            runSync(std::move(task), std::chrono::seconds(10));
            return true;
        } catch (const std::runtime_error &) {
            return false;
        }
    }

    LocalHttpServer server;
    QStringList lines;
    MemoryDefaults defaults;
    MemoryKeychain keychain;
    // Built on the defaults and the keychain, and in turn used by the backend and the guest token
    // below, so the order of these members has to stay.
    AuthTokenStore tokens{defaults,
                          std::make_shared<KeychainTokenStorage>(keychain, AuthTokenStore::tokenService,
                                                                 AuthTokenStore::tokenAccount)};
    TestBackend backend{tokens, defaults};
    APIService &api = backend.api;
    DeviceRegistrationRepository repository{api};
    // The lambda starts a new registration on each call, so a later attempt does not reuse a
    // finished task.
    GuestToken guest{tokens, [this] {
                         return registerAndSave(&repository, &tokens);
                     }};
};

TEST_F(GuestTokenTest, StoredTokenMeansNoRegistration) {
    tokens.saveToken(QStringLiteral("user-token"));
    auto waiting = guest.waitForToken();
    // Ready before the event loop has run: with a token in the store there is nothing to wait for.
    EXPECT_TRUE(waiting.isReady());
    EXPECT_FALSE(guest.isRegistering());
    EXPECT_TRUE(finishes(std::move(waiting)));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GuestTokenTest, OverlappingWaitsShareOneRegistration) {
    server.route("POST", QStringLiteral("/api/v1/auth/device/register"), registered("guest-1"));
    // Both waits and ensure() are made before the event loop runs again, so they overlap and have
    // to join a single registration.
    auto first = guest.waitForToken();
    auto second = guest.waitForToken();
    guest.ensure();
    EXPECT_TRUE(guest.isRegistering());

    EXPECT_TRUE(finishes(std::move(first)));
    EXPECT_TRUE(finishes(std::move(second)));

    // Three callers but one request, and both waits still ended.
    ASSERT_EQ(registrations().size(), 1);
    const RecordedRequest sent = registrations().first();
    // No token is stored yet, so there is none to send along.
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    // The value set in registerAndSave(), found again in the body the server received.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object().value(QStringLiteral("deviceType")).toString(),
              QStringLiteral("mac"));
    EXPECT_EQ(tokens.token(), QStringLiteral("guest-1"));
    EXPECT_FALSE(guest.isRegistering());
}

TEST_F(GuestTokenTest, FailedRegistrationIsLoggedAndTheNextWaitTriesAgain) {
    // The first request is answered with a 500 and the second with a token.
    server.routeSequence("POST", QStringLiteral("/api/v1/auth/device/register"),
                         {ScriptedResponse::json(500, "{}"), registered("guest-2")});
    // The wait ends normally although the registration failed: the error goes to the log and not
    // to the caller.
    EXPECT_TRUE(finishes(guest.waitForToken()));
    // Has to be false again, or the next wait would join the failed attempt instead of starting
    // its own.
    EXPECT_FALSE(guest.isRegistering());
    EXPECT_EQ(tokens.token(), std::nullopt);
    EXPECT_TRUE(lines.contains(QStringLiteral("⚠️ [Session] Guest token failed: ") +
                               APIError(APIError::Kind::serverError).localizedDescription()))
        << lines.join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(finishes(guest.waitForToken()));
    // One request per wait, which also shows that the 500 was not retried within the first one.
    EXPECT_EQ(registrations().size(), 2);
    EXPECT_EQ(tokens.token(), QStringLiteral("guest-2"));
}

TEST_F(GuestTokenTest, AnswerWithoutDataIsNoFailure) {
    // HTTP 200 with `success` false and no `data`: the exchange itself worked, so no token is
    // saved and no failure is logged.
    server.route(
        "POST", QStringLiteral("/api/v1/auth/device/register"),
        ScriptedResponse::json(200, R"({"status_code":200,"success":false,"message":"no","errors":[]})"));
    EXPECT_TRUE(finishes(guest.waitForToken()));
    EXPECT_EQ(tokens.token(), std::nullopt);
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.contains(QStringLiteral("Guest token"));
    }));
}

TEST_F(GuestTokenTest, ReplacingDropsTheUserTokenAtOnce) {
    tokens.saveToken(QStringLiteral("user-token"));
    server.route("POST", QStringLiteral("/api/v1/auth/device/register"), registered("guest-3"));

    guest.replaceToken();
    // Checked before the event loop runs, so the old token is gone at once and not just when the
    // new one arrives.
    EXPECT_EQ(tokens.token(), std::nullopt);
    EXPECT_TRUE(guest.isRegistering());

    // Joins the registration that replaceToken() started, hence the single request checked next.
    EXPECT_TRUE(finishes(guest.waitForToken()));
    ASSERT_EQ(registrations().size(), 1);
    // The user token was dropped before the request was built, so it does not travel with the
    // guest registration.
    EXPECT_FALSE(registrations().first().hasHeader("Authorization"));
    EXPECT_EQ(tokens.token(), QStringLiteral("guest-3"));
}

} // namespace
