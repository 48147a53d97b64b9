/*
 * Checks how a JSON body travels through api.send: it is encoded to bytes, labelled with a content
 * type, delivered to the scripted server and, after a 503, sent again unchanged. The expectations
 * read back what the fixture's server and clock recorded, so a loop that inspects the first
 * request clears the server's record before each round.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <cmath>

using JsonBody = BackendFixture;

namespace {

struct Body {
    QString title;
    double score = 1.5;
    QJsonObject toJson() const {
        QJsonObject object;
        object.insert(QStringLiteral("title"), title);
        object.insert(QStringLiteral("score"), score);
        return object;
    }
};

} // namespace

TEST_F(JsonBody, EveryMethodCarriesTheEncodedBodyAndItsContentType) {
    const Body body{QStringLiteral("a/b \"c\" ü"), 2};
    for (const QByteArray method : {"POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method.constData());
        server.clearRequests();
        server.route(method, QStringLiteral("/api/v1/notes"), pong());
        EXPECT_EQ(runSync(api.send<Pong>(QStringLiteral("notes"), method, body, &Pong::fromJson)).name,
                  QStringLiteral("pong"));
        // value(0) yields a default-constructed request when nothing arrived, so the expectations
        // below fail instead of indexing past the end.
        const RecordedRequest sent = server.requests().value(0);
        EXPECT_EQ(sent.header("content-type"), "application/json");
        EXPECT_EQ(sent.header("authorization"), "Bearer old-token");
        EXPECT_TRUE(sent.hasHeader("x-request-id"));
        // QJsonObject keeps its keys sorted, so score precedes title although title is inserted
        // first. The double 2 is written without a fraction, the slash is escaped as \/ and ü
        // stays raw UTF-8.
        EXPECT_EQ(sent.body, QStringLiteral(R"({"score":2,"title":"a\/b \"c\" ü"})").toUtf8());
    }
}

TEST_F(JsonBody, CallerHeadersReplaceTheContentTypeInAnyLetterCase) {
    server.route("POST", QStringLiteral("/api/v1/notes"), pong());
    for (const QString &name : {QStringLiteral("Content-Type"), QStringLiteral("content-TYPE")}) {
        server.clearRequests();
        const HeaderMap own = {{name, QStringLiteral("application/vnd.test+json")}};
        runSync(api.send<Pong>(QStringLiteral("notes"), "POST", QJsonObject(), &Pong::fromJson, {}, own));
        const RecordedRequest sent = server.requests().value(0);
        EXPECT_EQ(sent.header("content-type"), "application/vnd.test+json");
        EXPECT_EQ(sent.body, "{}");
    }
}

TEST_F(JsonBody, AnUnencodableBodySendsNothingAndWaitsForNothing) {
    server.route("POST", QStringLiteral("/api/v1/notes"), pong());
    // JSON has no notation for NaN or infinity. The bad number sits in an array inside a nested
    // object, so a check of the top-level values alone would miss it.
    for (const double bad : {std::nan(""), double(INFINITY)}) {
        QJsonObject nested;
        nested.insert(QStringLiteral("list"), QJsonArray{1, bad});
        QJsonObject body;
        body.insert(QStringLiteral("nested"), nested);
        try {
            runSync(api.send<Pong>(QStringLiteral("notes"), "POST", body, &Pong::fromJson));
            ADD_FAILURE() << "no error";
        } catch (const APIError &error) {
            EXPECT_EQ(error.kind(), APIError::Kind::serializationError);
        }
    }
    // Nothing is cleared between the two rounds, so these four checks cover both bad values.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(clock.requestedSleeps().isEmpty());
    EXPECT_FALSE(retryStatus.isSlow());
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(JsonBody, AWaitedOutResendCarriesTheSameBytesAndHeaders) {
    ScriptedResponse unavailable = ScriptedResponse::json(503, "{}");
    unavailable.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("0")));
    server.routeSequence("PUT", QStringLiteral("/api/v1/notes/update"), {unavailable, pong()});
    EXPECT_EQ(finish(api.send<Pong>(QStringLiteral("notes/update"), "PUT", Body{QStringLiteral("x")},
                                    &Pong::fromJson))
                  .name,
              QStringLiteral("pong"));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].body, sent[1].body);
    EXPECT_EQ(sent[0].headers, sent[1].headers);
    // Retry-After 0 does not mean an immediate resend: the first step of the retry schedule, 2
    // seconds, still applies.
    EXPECT_EQ(waits(), QList<double>{2});
}
