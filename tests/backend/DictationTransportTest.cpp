/*
 * Checks how dictation requests are sent and how dictation records are decoded. The transport
 * tests pass three callbacks, check, send and refreshToken, to the APIService sending functions.
 * Tests steer them through signedIn and onRefresh, and read the outcome from staleTokens, the
 * server's recorded requests and the clock's sleeps. A status of 433 stands for an expired token
 * and leads to one renewal and one resend. The decoding test needs no server and feeds JSON text
 * straight to the record types.
 */
#include "BackendFixture.h"

#include "backend/DictationAPIError.h"
#include "backend/DictationCreateResponse.h"
#include "backend/DictationDeleteResponse.h"
#include "backend/DictationHistoryResponse.h"

namespace {

const QString dictationsPath = QStringLiteral("/api/v1/dictations");

QCoro::Task<QString> tokenAtOnce(QString token) {
    co_return token;
}

// Sample record shared by the decoding tests. It carries an unknown key, which decoding must
// ignore, and leaves out destinationBundleId, which must then come out empty.
const QByteArray dictation =
    R"({"id":11,"status":"COMPLETED","text":"hello","cleanedText":"Hello.","smartFormattingApplied":true,)"
    R"("language":"en","durationInSeconds":3.5,"totalWordsCount":1,"recording":{"id":5,"uri":"s3://r/5"},)"
    R"("provider":{"id":2,"slug":"whisper"},"transcriptionCreditsUsed":0.25,"createdAt":"2026-01-02T09:05:03Z",)"
    R"("destinationApp":"Editor","unknown":true})";

} // namespace

class DictationTransport : public BackendFixture {
protected:
    DictationTransport() {
        // An empty optional also compares unequal to 42, so being signed out and being signed in
        // as someone else both throw.
        check = [this] {
            if (signedIn != 42) {
                throw DictationAPIError(DictationAPIError::Kind::signedOut);
            }
        };
        send = [this](PreparedRequest request, CancelToken cancel) {
            return api.dataForRequest(std::move(request), std::move(cancel));
        };
        refreshToken = [this](std::optional<QString> stale) {
            // Records each renewal with the token it was asked to replace, so the list size is the
            // number of renewals.
            staleTokens.append(stale);
            // Lets a test change state in the middle of a renewal, after the 433 arrived and
            // before the resend.
            if (onRefresh) {
                onRefresh();
            }
            return tokenAtOnce(QStringLiteral("fresh-token"));
        };
    }

    PreparedRequest dictationRequest() {
        PreparedRequest request = api.buildRequest(QStringLiteral("dictations"), "POST", std::nullopt);
        request.body = QByteArray("audio form");
        return request;
    }
    QCoro::Task<HttpReply> upload(PreparedRequest request, CancelToken cancel = {}) {
        return APIService::sendWithTokenRefresh(std::move(request), send, refreshToken, check,
                                                std::move(cancel));
    }
    QCoro::Task<HttpReply> retrying(PreparedRequest request, RequestContext context = {}) {
        return api.sendWithServiceRetry(std::move(request), send, refreshToken, check, std::move(context));
    }
    static void expectSignedOut(const std::function<void()> &run) {
        try {
            run();
            // ADD_FAILURE does not throw, so it is not caught below. An error of another type
            // leaves this function and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const DictationAPIError &error) {
            EXPECT_EQ(error.kind(), DictationAPIError::Kind::signedOut);
        }
    }

    DictationSends::Check check;
    DictationSends::Send send;
    DictationSends::RefreshToken refreshToken;
    std::optional<qint64> signedIn = 42;
    QList<std::optional<QString>> staleTokens;
    std::function<void()> onRefresh;
};

TEST_F(DictationTransport, OnlyAnExpiredTokenIsHandledAndOnlyOnce) {
    struct Case {
        const char *name;
        QList<int> statuses;
        int returned;
        int renewals;
    };
    // Each row gives the statuses the server answers in order, the status the caller gets, and the
    // renewals expected. For {433, 433} the first 433 causes a renewal and a resend, and the
    // second is handed back instead of starting another round.
    const QList<Case> cases = {
        {"renewed, resend answered", {433, 201}, 201, 1}, {"expired again: returned raw", {433, 433}, 433, 1},
        {"server error: returned raw", {500}, 500, 0},    {"not found: returned raw", {404}, 404, 0},
        {"unavailable: no waiting here", {503}, 503, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server and the token list outlive a case, so both are emptied to keep the counts
        // below per case.
        server.clearRequests();
        staleTokens.clear();
        QList<ScriptedResponse> answers;
        for (const int status : c.statuses) {
            answers.append(ScriptedResponse::json(status, "answer " + QByteArray::number(status)));
        }
        server.routeSequence("POST", dictationsPath, answers);
        // Kept in a variable and passed by copy, so the test can look at it again after the
        // upload.
        const PreparedRequest request = dictationRequest();
        const HttpReply reply = runSync(upload(request));
        EXPECT_EQ(reply.statusCode, c.returned);
        EXPECT_EQ(reply.body, "answer " + QByteArray::number(c.returned));
        EXPECT_EQ(staleTokens.size(), c.renewals);
        // Renewing is not a wait, and this form hands a 503 back without sleeping.
        EXPECT_TRUE(clock.requestedSleeps().isEmpty());

        const auto sent = server.requests();
        // The number of scripted statuses is also the number of sends expected, so a missing or an
        // extra resend fails here, before sent is indexed.
        ASSERT_EQ(sent.size(), c.statuses.size());
        EXPECT_EQ(sent[0].header("authorization"), "Bearer old-token");
        if (c.renewals == 1) {
            EXPECT_EQ(staleTokens[0], QStringLiteral("old-token"));
            EXPECT_EQ(sent[1].header("authorization"), "Bearer fresh-token");
            // The resend counts as a new request with its own id, although the body is the same.
            EXPECT_NE(sent[1].header("x-request-id"), sent[0].header("x-request-id"));
            EXPECT_EQ(sent[1].body, sent[0].body);
            // The caller's request is left as it was.
            EXPECT_EQ(request.request.rawHeader("Authorization"), "Bearer old-token");
        }
    }
    EXPECT_TRUE(logLines.isEmpty());
    EXPECT_TRUE(server.requests("POST", QStringLiteral("/api/v1/auth/refresh")).isEmpty());
}

TEST_F(DictationTransport, TheStaleTokenIsTheExactBearerValue) {
    struct Case {
        std::optional<QByteArray> authorization;
        std::optional<QString> stale;
    };
    // The stale token is what follows the exact prefix "Bearer ", so "Bearer abc" gives "abc". A
    // missing header, another scheme or a lower-case "bearer" gives no token, yet the renewal
    // still runs once and the resend succeeds.
    const QList<Case> cases = {
        {QByteArray("Bearer abc"), QStringLiteral("abc")},
        {std::nullopt, std::nullopt},
        {QByteArray("Basic abc"), std::nullopt},
        {QByteArray("bearer abc"), std::nullopt},
    };
    for (const Case &c : cases) {
        staleTokens.clear();
        // Takes just the URL from a built request, so there is no Authorization header unless the
        // case sets one.
        PreparedRequest request{QNetworkRequest(dictationRequest().request.url()), "POST",
                                QByteArray("form")};
        if (c.authorization) {
            request.request.setRawHeader("Authorization", *c.authorization);
        }
        server.routeSequence("POST", dictationsPath,
                             {ScriptedResponse::json(433, "{}"), ScriptedResponse::json(200, "{}")});
        EXPECT_EQ(runSync(upload(request)).statusCode, 200);
        ASSERT_EQ(staleTokens.size(), 1);
        EXPECT_EQ(staleTokens[0], c.stale);
    }
}

TEST_F(DictationTransport, AnAnswerForAnAccountNoLongerSignedInIsDropped) {
    // Signed out while the upload is on its way: no renewal, no answer.
    server.routeHandler("POST", dictationsPath, [this](const RecordedRequest &) {
        // Runs once the upload has reached the server, so the check before sending has passed and
        // the one after the reply must throw. That check has to come before the 433 is acted on,
        // or a renewal would be recorded.
        signedIn.reset();
        return ScriptedResponse::json(433, "{}");
    });
    expectSignedOut([&] { runSync(upload(dictationRequest())); });
    EXPECT_TRUE(staleTokens.isEmpty());

    // Signed out before: nothing is sent.
    server.clearRequests();
    // signedIn is still empty from the step above.
    expectSignedOut([&] { runSync(upload(dictationRequest())); });
    EXPECT_TRUE(server.requests().isEmpty());

    // Another account signed in during the renewal: the copy is not sent.
    signedIn = 42;
    // This answer leaves signedIn alone, so the check after the reply passes and the renewal is
    // reached.
    server.route("POST", dictationsPath, ScriptedResponse::json(433, "{}"));
    onRefresh = [this] {
        signedIn = 43;
    };
    expectSignedOut([&] { runSync(upload(dictationRequest())); });
    // The one request is the first send. The check after the renewal sees 43 instead of 42 and
    // stops the resend, which would have carried the new token.
    EXPECT_EQ(server.requests().size(), 1);

    // The retrying form checks the same way.
    signedIn = 7;
    server.clearRequests();
    expectSignedOut([&] { runSync(retrying(dictationRequest())); });
    EXPECT_TRUE(server.requests().isEmpty());

    // A cancelled caller sends nothing either.
    signedIn = 42;
    CancelToken cancel;
    cancel.cancel();
    EXPECT_THROW(runSync(upload(dictationRequest(), cancel)), CancelledError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DictationTransport, TheRetryingFormWaitsOutAnUnavailableService) {
    server.routeSequence(
        "GET", dictationsPath,
        {ScriptedResponse::json(503, "{}"), ScriptedResponse::json(200, R"({"success":true})")});
    const PreparedRequest page = api.buildRequest(QStringLiteral("dictations"), "GET",
                                                  QueryItems{{QStringLiteral("page"), QStringLiteral("1")}});
    // The 503 makes the call sleep on the manual clock, so finish() is needed here; runSync alone
    // would not move the clock.
    const HttpReply reply = finish(retrying(page));
    EXPECT_EQ(reply.statusCode, 200);
    // One sleep of 30 seconds lies between the 503 and the 200.
    EXPECT_EQ(waits(), QList<double>{30});
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2);
    // Unlike the resend after a 433, which gets a new id.
    EXPECT_EQ(sent[1].header("x-request-id"), sent[0].header("x-request-id")); // the caller's request again
    // The count of slow requests must be back at zero once the call has ended.
    EXPECT_EQ(retryStatus.slowRequests(), 0);

    // Other answers come back raw; without a budget a 503 ends it at once.
    server.route("GET", dictationsPath, ScriptedResponse::json(500, "boom"));
    // A 500 causes no sleep, so runSync is enough to finish the call.
    EXPECT_EQ(runSync(retrying(page)).body, "boom");
    server.route("GET", dictationsPath, ScriptedResponse::json(503, "{}"));
    try {
        // With no waiting allowed, the 503 becomes a thrown APIError instead of a raw reply.
        runSync(retrying(page, RequestContext::withoutWaiting()));
        ADD_FAILURE() << "no error";
    } catch (const APIError &error) {
        EXPECT_EQ(error.kind(), APIError::Kind::serverError);
    }
    // Still just the first call's wait, so neither the 500 nor the call without waiting slept.
    EXPECT_EQ(waits(), QList<double>{30});
}

TEST(DictationRecords, DecodeStrictlyByTheirRules) {
    // Creation accepts the record inside a success/data wrapper or bare, and both must decode to
    // the same values.
    const DictationCreateResponse wrapped =
        DictationCreateResponse::fromJson(Json::parseValue(R"({"success":true,"data":)" + dictation + "}"));
    const DictationCreateResponse bare = DictationCreateResponse::fromJson(Json::parseValue(dictation));
    for (const DictationResponse &d : {wrapped.dictation, bare.dictation}) {
        EXPECT_EQ(d.id, 11);
        EXPECT_EQ(d.cleanedText, QStringLiteral("Hello."));
        EXPECT_EQ(d.durationInSeconds, 3.5);
        // Stops the test before the optionals are dereferenced below.
        ASSERT_TRUE(d.recording && d.provider);
        EXPECT_EQ(d.recording->uri, QStringLiteral("s3://r/5"));
        EXPECT_EQ(d.provider->slug, QStringLiteral("whisper"));
        EXPECT_EQ(d.transcriptionCreditsUsed, 0.25);
        EXPECT_EQ(d.createdAt, QStringLiteral("2026-01-02T09:05:03Z"));
        EXPECT_EQ(d.destinationApp, QStringLiteral("Editor"));
        EXPECT_FALSE(d.destinationBundleId);
    }

    // Mixes explicit nulls, such as text and recording, with keys left out, such as provider and
    // totalWordsCount; both must decode to empty. An empty createdAt and a duration of 0 are valid
    // values.
    const QByteArray minimal =
        R"({"id":1,"status":"PENDING","text":null,"cleanedText":null,"smartFormattingApplied":false,)"
        R"("language":null,"durationInSeconds":0,"recording":null,"createdAt":""})";
    const DictationResponse least = DictationResponse::fromJson(Json::parseValue(minimal));
    EXPECT_FALSE(least.text || least.cleanedText || least.language || least.totalWordsCount ||
                 least.recording || least.provider || least.transcriptionCreditsUsed ||
                 least.destinationApp || least.destinationBundleId || least.destinationDomain);

    struct Failure {
        const char *name;
        std::function<void()> decode;
        QString key;
        QString problem; // empty: any
    };
    // Returns a function, so that decoding happens later inside the try block. The JSON is
    // captured by copy because the argument is gone by then.
    const auto create = [](const QByteArray &json) {
        return [json] {
            DictationCreateResponse::fromJson(Json::parseValue(json));
        };
    };
    const auto one = [](QByteArray json) {
        return [json] {
            DictationResponse::fromJson(Json::parseValue(json));
        };
    };
    // Each copy breaks one rule of the valid sample. The replaced text must match the sample
    // exactly, comma included, or the record stays valid and the case reports "decoded".
    QByteArray noFormatting = dictation;
    noFormatting.replace(R"("smartFormattingApplied":true,)", "");
    QByteArray nullDuration = dictation;
    nullDuration.replace(R"("durationInSeconds":3.5)", R"("durationInSeconds":null)");
    QByteArray textId = dictation;
    textId.replace(R"("id":11)", R"("id":"11")");
    // A creation with success false fails on success whether or not data is there. A data key
    // without success is treated as a wrapper lacking a key, not as a bare record. Errors inside
    // nested values carry the full path, such as data.items[0].createdAt.
    const QList<Failure> failures = {
        {"refused creation", create(R"({"success":false,"data":)" + dictation + "}"),
         QStringLiteral("success"), QStringLiteral("Dictation creation was not successful")},
        {"refused creation without data", create(R"({"success":false})"), QStringLiteral("success"),
         QStringLiteral("Dictation creation was not successful")},
        {"data without success", create(R"({"data":)" + dictation + "}"), QStringLiteral("success"),
         QStringLiteral("missing")},
        {"success without data", create(R"({"success":true})"), QStringLiteral("data"),
         QStringLiteral("missing")},
        {"no smartFormattingApplied", one(noFormatting), QStringLiteral("smartFormattingApplied"), {}},
        {"null duration", one(nullDuration), QStringLiteral("durationInSeconds"), {}},
        {"id as text", one(textId), QStringLiteral("id"), {}},
        {"history item without createdAt",
         [] {
             // The item also lacks text and language, which are optional, so createdAt must be the
             // key reported.
             DictationHistoryResponse::fromJson(Json::parseValue(
                 R"({"success":true,"data":{"items":[{"id":1,"status":"s","smartFormattingApplied":true,)"
                 R"("durationInSeconds":1}],"total":1,"page":1,"limit":20,"totalPages":1}})"));
         },
         QStringLiteral("data.items[0].createdAt"),
         {}},
        {"deletion without deleted",
         [] { DictationDeleteResponse::fromJson(Json::parseValue(R"({"success":true,"data":{"id":4}})")); },
         QStringLiteral("data.deleted"),
         {}},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        try {
            f.decode();
            ADD_FAILURE() << "decoded";
        } catch (const JsonError &error) {
            EXPECT_EQ(error.key(), f.key);
            if (!f.problem.isEmpty()) {
                EXPECT_EQ(error.problem(), f.problem);
            }
        }
    }

    // A history may succeed with null data, whereas a creation with success but no data is an
    // error.
    const auto history =
        DictationHistoryResponse::fromJson(Json::parseValue(R"({"success":true,"data":null})"));
    EXPECT_TRUE(history.success);
    EXPECT_FALSE(history.data);
    // A history with success false decodes and reports the flag, where a creation would throw.
    EXPECT_FALSE(DictationHistoryResponse::fromJson(Json::parseValue(R"({"success":false})")).success);
    const auto page = DictationHistoryResponse::fromJson(
        Json::parseValue(R"({"success":true,"data":{"items":[)" + dictation +
                         R"(],"total":31,"page":2,"limit":20,"totalPages":2}})"));
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->items.size(), 1);
    // The total is taken as sent and is not tied to the single item in this page.
    EXPECT_EQ(page.data->total, 31);
    const auto deleted = DictationDeleteResponse::fromJson(
        Json::parseValue(R"({"success":true,"data":{"id":4,"deleted":true}})"));
    // Guards the dereferences below, since data is optional in a deletion too.
    ASSERT_TRUE(deleted.data);
    EXPECT_EQ(deleted.data->id, 4);
    EXPECT_TRUE(deleted.data->deleted);
}
