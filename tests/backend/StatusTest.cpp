/*
 * Drives the HTTP layer against the fixture's local server and checks how each outcome reaches the
 * caller: as a decoded value, an APIError, a NetworkError or a CancelledError. The first tests go
 * through the API client, while the later ones send prepared requests straight through an
 * HttpTransport. Most tests script a route, start a send and then inspect the result together with
 * what the server recorded. Several depend on the order of cancelling, destroying and handling
 * events, so statements there cannot be moved freely.
 */
#include "BackendFixture.h"

#include "backend/NetworkError.h"
#include "platform/core/AppError.h"

#include <QTcpServer>

using namespace std::chrono_literals;

using StatusMapping = BackendFixture;

TEST_F(StatusMapping, EachStatusGetsItsMeaning) {
    // One HTTP answer and the error kind it must produce.
    struct Case {
        int status;
        QByteArray body;
        std::optional<APIError::Kind> error; // nullopt: decodes
    };
    const QByteArray good = R"({"name":"pong"})";
    // The rows sit on the edges of the ranges: 200 and 299 decode while 300 is unknown, and 500
    // and 599 are server errors while 600 is unknown again. 401 has a kind of its own, and a good
    // body does not rescue a bad status. A 204 has nothing to decode, so it fails as a decoding
    // error.
    const QList<Case> cases = {
        {200, good, std::nullopt},
        {299, good, std::nullopt},
        {204, {}, APIError::Kind::decodingError},
        {200, "not json", APIError::Kind::decodingError},
        {200, R"({"nom":"pong"})", APIError::Kind::decodingError},
        {300, good, APIError::Kind::unknown},
        {401, good, APIError::Kind::unauthorized},
        {404, R"({"error":"gone"})", APIError::Kind::responseError},
        {422, {}, APIError::Kind::responseError},
        {500, good, APIError::Kind::serverError},
        {599, good, APIError::Kind::serverError},
        {503, good, APIError::Kind::serverError}, // no waiting allowed here
        {600, good, APIError::Kind::unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // Cleared for each row, because the log checks at the end of the loop count the lines of
        // this row only.
        logLines.clear();
        server.route("GET", QStringLiteral("/api/v1/ping"), ScriptedResponse::json(c.status, c.body));
        try {
            const Pong value = runSync(getPong(QStringLiteral("ping"), RequestContext::withoutWaiting()));
            EXPECT_FALSE(c.error.has_value());
            EXPECT_EQ(value.name, QStringLiteral("pong"));
        } catch (const APIError &error) {
            // Stops before the dereference below, since reading an empty optional is undefined.
            ASSERT_TRUE(c.error.has_value()) << error.what();
            EXPECT_EQ(error.kind(), *c.error) << error.what();
            if (error.kind() == APIError::Kind::responseError) {
                EXPECT_EQ(error.statusCode(), c.status);
                // The 422 row has an empty body, yet the error must hold an empty array rather
                // than no value at all.
                EXPECT_EQ(error.data(), std::optional<QByteArray>(c.body));
            }
        }
        // A decoding failure writes exactly one line. The other errors in the table, server errors
        // included, write none.
        const bool decodingFailed = c.error == APIError::Kind::decodingError;
        EXPECT_EQ(logLines.size(), decodingFailed ? 1 : 0) << logLines.join(u'|').toStdString();
        EXPECT_EQ(logged(QStringLiteral("Decoding Error: ")), decodingFailed);
    }
    // 401 never renews the token.
    EXPECT_TRUE(server.requests("POST", QStringLiteral("/api/v1/auth/refresh")).isEmpty());
    EXPECT_EQ(tokens.currentToken(), QStringLiteral("old-token"));
}

TEST_F(StatusMapping, TransportFailuresPassThroughWithANetworkErrorLine) {
    // Listening lets the system pick a free port, and closing it again leaves an address where a
    // connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("CORVANE_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port).toUtf8());
    try {
        runSync(getPong());
        ADD_FAILURE() << "no error";
    } catch (const NetworkError &error) {
        // A refused connection must stay distinguishable from a timeout, which is a NetworkError
        // too.
        EXPECT_FALSE(error.isTimeout());
    }
    EXPECT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("Network Error: ")));
}

TEST_F(StatusMapping, OwnTimeOutIsATimeoutAndCancelAbortsTheReply) {
    ScriptedResponse slow = pong();
    slow.delay = 3s;
    server.route("GET", QStringLiteral("/api/v1/slow"), slow);

    PreparedRequest prepared = api.buildRequest(QStringLiteral("slow"), "GET", std::nullopt);
    // 100 ms against an answer that takes 3 s, so the transfer timeout ends the request first.
    prepared.request.setTransferTimeout(100);
    try {
        runSync(api.send(prepared));
        ADD_FAILURE() << "no error";
    } catch (const NetworkError &error) {
        EXPECT_TRUE(error.isTimeout()) << error.what();
    }

    CancelToken cancel;
    Started<Pong> running(getPong(QStringLiteral("slow"), RequestContext::cancellable(cancel)));
    // The timed-out send above was request 1, so waiting for 2 means this one has reached the
    // server before it is cancelled.
    ASSERT_TRUE(server.waitForRequests(2));
    cancel.cancel();
    // The 1 s limit is shorter than the 3 s answer, so a send that merely waited for its reply
    // would fail here.
    ASSERT_TRUE(waitUntil([&] { return running.done(); }, 1s)) << "the reply was not aborted";
    EXPECT_THROW(running.result(), CancelledError);
}

TEST_F(StatusMapping, ASendEndsWhenItsManagerIsDestroyed) {
    // The manager deletes its replies with it: a send waiting on one ends all
    // the same, whether the reply was still running or had just finished with
    // its end still queued, and a cancelled send ends as cancelled.
    enum class Destroyed { whileRunning, onceFinished };
    struct Case {
        const char *name;
        bool cancelled;
        Destroyed destroyed;
    };
    // The rows combine two choices, cancelled or not and manager destroyed during the reply or
    // after its end. A cancelled row must end in CancelledError, the others in a NetworkError.
    const QList<Case> cases = {
        {"running", false, Destroyed::whileRunning},
        {"cancelled, the abort not run yet", true, Destroyed::whileRunning},
        {"answered", false, Destroyed::onceFinished},
        {"cancelled and aborted", true, Destroyed::onceFinished},
    };
    ScriptedResponse slow = pong();
    slow.delay = 5s;
    server.route("GET", QStringLiteral("/api/v1/slow"), slow);
    server.route("GET", QStringLiteral("/api/v1/ping"), pong());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        QObject context;
        auto owned = std::make_unique<QNetworkAccessManager>();
        // The transport gets a plain pointer, and the manager is destroyed while this transport
        // still exists.
        HttpTransport sender(owned.get());
        if (c.destroyed == Destroyed::onceFinished) {
            // Queued from the manager's own signal, the destruction runs ahead
            // of whatever the reply's end queued.
            QObject::connect(owned.get(), &QNetworkAccessManager::finished, &context, [&] {
                QMetaObject::invokeMethod(&context, [&] { owned.reset(); }, Qt::QueuedConnection);
            });
        }
        // True for the third row only, which asks for the quick route. The other three use the 5 s
        // route, so their reply cannot finish by being answered in time.
        const bool answered = !c.cancelled && c.destroyed == Destroyed::onceFinished;
        CancelToken cancel;
        Started<HttpReply> running(sender.send(
            api.buildRequest(answered ? QStringLiteral("ping") : QStringLiteral("slow"), "GET", std::nullopt),
            cancel));
        ASSERT_TRUE(server.waitForRequests(1));
        // No events are handled between this cancel and the reset below, so in the second row the
        // abort is still queued when the manager goes. In the fourth row the abort runs first, and
        // its finished signal queues the destruction.
        if (c.cancelled) {
            cancel.cancel();
        }
        if (c.destroyed == Destroyed::whileRunning) {
            owned.reset();
        }
        // Waits for both ends, as either may come first. On failure the row is skipped, because
        // the result of an unfinished send must not be read.
        if (!waitUntil([&] { return owned == nullptr && running.done(); }, 10s)) {
            ADD_FAILURE() << (owned ? "the manager was not destroyed" : "the send never ended");
            continue;
        }
        try {
            // No row may deliver a reply, not even the answered one: its manager is gone before
            // the send picks the answer up.
            const HttpReply reply = running.result();
            ADD_FAILURE() << "answered with " << reply.statusCode;
        } catch (const CancelledError &) {
            EXPECT_TRUE(c.cancelled);
        } catch (const NetworkError &error) {
            EXPECT_FALSE(c.cancelled) << error.what();
            // The code is that of an aborted request, but it must not pass for a timeout.
            EXPECT_EQ(error.code(), QNetworkReply::OperationCanceledError) << error.what();
            EXPECT_FALSE(error.isTimeout());
        }
    }
}

TEST_F(StatusMapping, EndingRequestsAbortsTheRunningOnesBeforeTheManagerGoes) {
    ScriptedResponse slow = pong();
    slow.delay = 5s;
    server.route("GET", QStringLiteral("/api/v1/slow"), slow);
    QObject context;
    bool queuedRan = false;

    // Nothing running: no event is handled on the way.
    QMetaObject::invokeMethod(&context, [&] { queuedRan = true; }, Qt::QueuedConnection);
    // With nothing to end, the call must return at once despite the limit of one hour. The event
    // queued just before stays unhandled, which shows that no event loop was run.
    transport.endRequests(1h);
    EXPECT_FALSE(queuedRan);

    // One send running, one cancelled with its abort still queued: both end
    // within the call, the cancelled one as cancelled.
    CancelToken cancel;
    Started<HttpReply> running(transport.send(api.buildRequest(QStringLiteral("slow"), "GET", std::nullopt)));
    Started<HttpReply> cancelled(
        transport.send(api.buildRequest(QStringLiteral("slow"), "GET", std::nullopt), cancel));
    ASSERT_TRUE(server.waitForRequests(2));
    cancel.cancel();
    // 20 ms is far below the 5 s answer, so the sends can only end by being aborted. The checks
    // that follow use no waitUntil, because both must be done when the call returns.
    transport.endRequests(20ms);
    ASSERT_TRUE(running.done());
    ASSERT_TRUE(cancelled.done());
    EXPECT_THROW(running.result(), NetworkError);
    EXPECT_THROW(cancelled.result(), CancelledError);
    // Replies are children of their manager and may still exist here; what matters is that none is
    // running.
    for (QNetworkReply *reply : manager.findChildren<QNetworkReply *>()) {
        EXPECT_FALSE(reply->isRunning()) << reply->url().toString().toStdString();
    }
}

TEST_F(StatusMapping, ADroppedConnectionRepeatsOnlyIdempotentRequests) {
    // The server reads the whole request, closes the connection without an
    // answer, then would answer a second send.
    struct Case {
        // sends is how often the server must see the request, and answered tells whether the
        // caller gets the second, good answer.
        QByteArray method;
        std::optional<QByteArray> body;
        int sends;
        bool answered;
    };
    // GET and PUT may be repeated without changing the outcome, so they reach the scripted second
    // answer. POST and PATCH could take effect twice, so they stop after one send and the caller
    // sees the closed connection.
    const QList<Case> cases = {
        {"GET", std::nullopt, 2, true}, // the network layer may repeat a read
        {"PUT", QByteArray("{}"), 2, true},    {"POST", QByteArray(R"({"title":"once"})"), 1, false},
        {"POST", std::nullopt, 1, false}, // a renewal carries no body
        {"PATCH", QByteArray("{}"), 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method.constData());
        // Tells the two POST rows apart in a failure message.
        SCOPED_TRACE(c.body.has_value());
        server.clearRequests();
        server.routeSequence(c.method, QStringLiteral("/api/v1/notes"),
                             {ScriptedResponse::dropped(), pong()});
        PreparedRequest prepared = api.buildRequest(QStringLiteral("notes"), c.method, std::nullopt);
        // The body is set directly instead of through buildRequest, which is why no content type
        // is expected on the recorded request.
        prepared.body = c.body;
        try {
            const HttpReply reply = runSync(transport.send(prepared));
            EXPECT_TRUE(c.answered);
            EXPECT_EQ(reply.statusCode, 200);
        } catch (const NetworkError &error) {
            EXPECT_FALSE(c.answered) << error.what();
            EXPECT_EQ(error.code(), QNetworkReply::RemoteHostClosedError) << error.what();
        }
        const QList<RecordedRequest> sent = server.requests(c.method, QStringLiteral("/api/v1/notes"));
        // The exact count also guards the first() calls below, which need a list that is not
        // empty.
        ASSERT_EQ(sent.size(), c.sends);
        EXPECT_EQ(sent.first().body, c.body.value_or(QByteArray()));
        EXPECT_FALSE(sent.first().hasHeader("content-type")); // none was set
    }
}

TEST_F(StatusMapping, AnAnswerPastTheBodyCapIsANetworkError) {
    constexpr qint64 cap = 64 * 1024;
    HttpTransport capped(&manager, cap);
    // The limit is inclusive: 65536 bytes pass and 65537 fail.
    server.route("GET", QStringLiteral("/fits"), {200, QByteArray(cap, 'x'), {}, {}});
    server.route("GET", QStringLiteral("/over"), {200, QByteArray(cap + 1, 'x'), {}, {}});
    // The cap counts before the status does: 262144 bytes with a 500 end as a NetworkError, not as
    // a reply carrying status 500.
    server.route("GET", QStringLiteral("/failure-over"), {500, QByteArray(4 * cap, 'x'), {}, {}});
    // Builds the request by hand against the server's root, so only the capped transport is
    // involved and not the API client.
    const auto send = [&](const QString &path) {
        PreparedRequest prepared;
        prepared.request = QNetworkRequest(server.baseUrl().resolved(QUrl(path)));
        prepared.method = "GET";
        return capped.send(prepared);
    };
    EXPECT_EQ(runSync(send(QStringLiteral("/fits"))).body.size(), cap);
    for (const QString &path : {QStringLiteral("/over"), QStringLiteral("/failure-over")}) {
        SCOPED_TRACE(path.toStdString());
        try {
            const HttpReply reply = runSync(send(path));
            ADD_FAILURE() << "answered with " << reply.body.size() << " bytes";
        } catch (const NetworkError &error) {
            EXPECT_EQ(error.code(), QNetworkReply::ProtocolFailure);
            EXPECT_FALSE(error.isTimeout());
        }
    }
}
