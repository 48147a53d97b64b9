/*
 * Runs the web code exchange of AuthenticationRepository against a scripted local server, with
 * in-memory defaults and an analytics client that records its calls. A test scripts the reply,
 * drives the coroutine to its end with runSync, then looks at the request that arrived, the stored
 * session and the recorded calls. The guest token saved by the fixture has two uses: it authorizes
 * the exchange, and finding it unchanged afterwards shows that a failure stored nothing.
 */
#include "account/AuthenticationRepository.h"
#include "account/AuthTokenStore.h"
#include "account/AuthenticationError.h"
#include "backend/APIService.h"
#include "backend/DefaultTokenProvider.h"
#include "backend/DeviceUUIDProvider.h"
#include "backend/HeaderProvider.h"
#include "backend/HttpTransport.h"
#include "backend/LanguageProvider.h"
#include "backend/ServiceRetryStatus.h"
#include "backend/TokenRefreshCoordinator.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"
#include "platform/defaults/MemoryDefaults.h"
#include "services/AnalyticsManager.h"

#include "LocalHttpServer.h"
#include "RunSync.h"
#include "TestBackend.h"

#include "QStringPrinter.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Kind = AuthenticationError::Kind;

const QString kPath = QStringLiteral("/api/v1/auth/web/token");

// Adjacent raw literals join into one JSON document. The success test sends it as is; the dropped
// and delayed tests use it as a reply that would sign in if it were ever accepted.
const QByteArray kSignedIn =
    R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
    R"("data":{"token":"user-token","user_id":42,"name":"Ada","email":"ada@example.test",)"
    R"("is_notes_exist":true,"signed_out_device":"Old Mac"}})";

class AuthenticationRepositoryTest : public ::testing::Test {
protected:
    AuthenticationRepositoryTest() {
        AuthTokenStore::resetMemorySlot();
        // The constructor body runs after the members are built, repository included, so the
        // address has to be read later than that. The offline test relies on this when it changes
        // the variable again.
        qputenv("CORVANE_API_BASE_URL", (server.baseUrl().toString() + QStringLiteral("/api/v1")).toUtf8());
        tokens.saveToken(QStringLiteral("guest-token"));
    }
    ~AuthenticationRepositoryTest() override {
        // The environment belongs to the process, so the address of this test's server must not
        // remain for the next one.
        qunsetenv("CORVANE_API_BASE_URL");
        AuthTokenStore::resetMemorySlot();
    }

    // The failure kind of one exchange, or nullopt when it succeeded.
    std::optional<Kind> exchangeFailure() {
        try {
            // The empty braces pass a default cancel token. Only AuthenticationError becomes a
            // return value; any other exception leaves the helper and fails the test.
            runSync(repository.exchangeWebCode(QStringLiteral("code-1"), QStringLiteral("verifier-1"), {}));
            return std::nullopt;
        } catch (const AuthenticationError &error) {
            return error.kind();
        }
    }
    // After a failure the session keys are absent, the guest token is still in place and analytics
    // heard nothing. The token is read through a store obtained anew for these defaults, not
    // through the fixture's own.
    void expectNothingStored() {
        EXPECT_FALSE(defaults.value(QStringLiteral("is_user_logged_in")).isValid());
        EXPECT_FALSE(defaults.value(QStringLiteral("user_id_val")).isValid());
        EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), QStringLiteral("guest-token"));
        EXPECT_TRUE(analyticsClient->calls.isEmpty());
    }

    // The order of the members matters: tokens refers to defaults, backend to both, and repository
    // to api, defaults and analytics. They are built from top to bottom and destroyed in reverse,
    // so each has to stay below what it uses.
    LocalHttpServer server;
    MemoryDefaults defaults;
    AuthTokenStore tokens{defaults, nullptr};
    TestBackend backend{tokens, defaults};
    APIService &api = backend.api;
    // Shared with the analytics manager, so the tests can read the calls it made.
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics{QStringLiteral("test-key"), QUrl(QStringLiteral("https://analytics.test")),
                               analyticsClient};
    int ensureCalls = 0;
    AuthenticationRepository repository{api, defaults,
                                        [this]() -> QCoro::Task<void> {
                                            // Counts the calls and finishes at once; the success
                                            // test expects exactly one per exchange.
                                            ++ensureCalls;
                                            co_return;
                                        },
                                        analytics};
};

TEST_F(AuthenticationRepositoryTest, SuccessSendsTheRequestSavesTheSessionAndIdentifies) {
    server.route("POST", kPath, ScriptedResponse::json(200, kSignedIn));
    const LoginResponseData data =
        runSync(repository.exchangeWebCode(QStringLiteral("code-1"), QStringLiteral("verifier-1"), {}));
    EXPECT_EQ(data.userID, 42);
    EXPECT_EQ(data.isNotesExist, true);
    EXPECT_EQ(data.signedOutDevice, QStringLiteral("Old Mac"));
    EXPECT_EQ(ensureCalls, 1);

    const auto sent = server.requests("POST", kPath);
    // Asserted before sent[0] is read, and it shows that the exchange was sent once.
    ASSERT_EQ(sent.size(), 1);
    // The user token exists only in the reply, so the request carries the one held before signing
    // in.
    EXPECT_EQ(sent[0].header("authorization"), "Bearer guest-token");
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(body.value("grant_type").toString(), QStringLiteral("authorization_code"));
    EXPECT_EQ(body.value("code").toString(), QStringLiteral("code-1"));
    EXPECT_EQ(body.value("code_verifier").toString(), QStringLiteral("verifier-1"));
    EXPECT_EQ(body.value("client_id").toString(), QStringLiteral("corvane-mac"));
    EXPECT_EQ(body.value("redirect_uri").toString(), QStringLiteral("com.corvanehq.mac:/auth/callback"));
    // Depends on the machine, so only its presence is checked.
    EXPECT_FALSE(body.value("timezone").toString().isEmpty());
    // The five fixed fields and the timezone; an extra field would fail here.
    EXPECT_EQ(body.size(), 6);

    // The user token has replaced the guest token.
    EXPECT_EQ(AuthTokenStore::forDefaults(defaults).token(), QStringLiteral("user-token"));
    EXPECT_EQ(defaults.integer(QStringLiteral("user_id_val")), 42);
    EXPECT_EQ(defaults.string(QStringLiteral("user_name")), QStringLiteral("Ada"));
    EXPECT_EQ(defaults.string(QStringLiteral("user_email")), QStringLiteral("ada@example.test"));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("is_user_logged_in")));

    // The order counts: the user is identified first, so the login event that follows can be
    // attributed to 42.
    ASSERT_EQ(analyticsClient->calls.size(), 2);
    EXPECT_EQ(analyticsClient->calls[0].operation, QStringLiteral("identify"));
    EXPECT_EQ(analyticsClient->calls[0].name, QStringLiteral("42"));
    EXPECT_EQ(analyticsClient->calls[1].operation, QStringLiteral("capture"));
    EXPECT_EQ(analyticsClient->calls[1].name, QStringLiteral("user_logged_in"));
    EXPECT_EQ(analyticsClient->calls[1].properties->value("login_method").toString(),
              QStringLiteral("apple"));
}

TEST_F(AuthenticationRepositoryTest, FailureMapping) {
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        Kind expected;
    };
    // invalid_grant is recognized in the errors list or as the message, but only in a body of the
    // expected shape: with errors as the string "x", the same message gives signInFailed. Status
    // 200 is not enough either, since success must be true, errors present and data not null.
    const Case cases[] = {
        {"invalid_grant in errors", 400, R"({"errors":["other","invalid_grant"]})", Kind::signInExpired},
        {"invalid_grant as message", 400, R"({"message":"invalid_grant"})", Kind::signInExpired},
        {"400 other", 400, R"({"message":"bad","errors":["invalid_scope"]})", Kind::signInFailed},
        {"400 empty", 400, "", Kind::signInFailed},
        {"400 not the rejection shape", 400, R"({"message":"invalid_grant","errors":"x"})",
         Kind::signInFailed},
        {"401", 401, R"({})", Kind::accountRefused},
        {"404", 404, R"({})", Kind::signInUnavailable},
        {"429", 429, R"({})", Kind::tooManyAttempts},
        {"503 not retried", 503, R"({})", Kind::signInFailed},
        {"500", 500, R"({})", Kind::signInFailed},
        {"success with null data", 200,
         R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":null})", Kind::signInFailed},
        {"success false", 200, R"({"status_code":200,"success":false,"message":"no","errors":[]})",
         Kind::signInFailed},
        {"no errors key", 200, R"({"status_code":200,"success":true,"message":"ok"})", Kind::signInFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the requests of earlier rows would add to the count below.
        server.clearRequests();
        server.route("POST", kPath, ScriptedResponse::json(c.status, c.body));
        EXPECT_EQ(exchangeFailure(), c.expected);
        // No row is sent twice, not even 429 or 503, because the code is spent by one exchange.
        EXPECT_EQ(server.requests("POST", kPath).size(), 1);
        // The rows share one fixture, so a session stored by one of them would show here at once.
        expectNothingStored();
    }
}

TEST_F(AuthenticationRepositoryTest, OfflineIsServerUnavailableAndNamesTheProduct) {
    // Replaces the fixture's address with a local port where no server is expected, so the
    // connection fails without any HTTP status. The destructor clears the variable.
    qputenv("CORVANE_API_BASE_URL", "http://127.0.0.1:1/api/v1");
    EXPECT_EQ(exchangeFailure(), Kind::serverUnavailable);
    EXPECT_TRUE(AuthenticationError(Kind::serverUnavailable).localizedDescription().contains("Corvane"));
    expectNothingStored();
}

TEST_F(AuthenticationRepositoryTest, AConnectionDroppedAfterTheCodeSendsItOnce) {
    // The code is good for one exchange: a second send would be refused and
    // could end a sign-in the first one completed.
    server.routeSequence("POST", kPath,
                         {ScriptedResponse::dropped(), ScriptedResponse::json(200, kSignedIn)});
    // The second scripted reply would succeed, so a hidden retry would show as nullopt here and as
    // two requests below.
    EXPECT_EQ(exchangeFailure(), Kind::serverUnavailable);
    EXPECT_EQ(server.requests("POST", kPath).size(), 1);
    expectNothingStored();
}

TEST_F(AuthenticationRepositoryTest, CancellationPassesThroughUnchanged) {
    ScriptedResponse slow = ScriptedResponse::json(200, kSignedIn);
    // Far longer than the 50 ms before the cancel, so the request is still waiting for its reply
    // when it is cancelled.
    slow.delay = std::chrono::seconds(5);
    server.route("POST", kPath, slow);
    CancelToken cancel;
    // Set up before runSync, as the timer can fire only while an event loop runs. The lambda holds
    // a copy of the token, which therefore has to share its state with the one passed on.
    QTimer::singleShot(50, [cancel] { cancel.cancel(); });
    // Called directly, since exchangeFailure translates only AuthenticationError. A cancel must
    // not reach the caller as a failed sign-in.
    EXPECT_THROW(runSync(repository.exchangeWebCode(QStringLiteral("c"), QStringLiteral("v"), cancel)),
                 CancelledError);
    expectNothingStored();
}

} // namespace
