/*
 * Checks the test helpers themselves: the scripted local HTTP server through real network
 * requests, and the QML harness through a small inline scene. The server tests script the answers
 * first, then send requests one after another with runSync() and compare the reply, and in one
 * test also what the server recorded. A failure here points at the helpers rather than at the app
 * code that other tests exercise with them.
 */
#include "LocalHttpServer.h"
#include "QmlHarness.h"
#include "RunSync.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Awaiting the reply resumes when it has finished, with an HTTP error status too, so callers can
// read a 404 or 503 from it. The caller owns the returned reply, and the manager must outlive it.
QCoro::Task<QNetworkReply *> send(QNetworkAccessManager &manager, QNetworkRequest request, QByteArray method,
                                  QByteArray body) {
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    co_await reply;
    co_return reply;
}

} // namespace

// The route is given with a plain space while the request carries %20, so this covers matching on
// the decoded path.
TEST(LocalHttpServer, RecordsRequestsAndAnswersAsScripted) {
    LocalHttpServer server;
    ScriptedResponse created = ScriptedResponse::json(201, R"({"ok":true})");
    created.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3")));
    server.route("DELETE", "/api/v1/notes/a b", created);

    QNetworkAccessManager manager;
    QUrl url = server.baseUrl();
    url.setPath(QStringLiteral("/api/v1/notes/a b"));
    // The %26 is an ampersand inside the value. Decoding before splitting would cut q down to "x";
    // the expected value is "x&y".
    url.setQuery(QStringLiteral("page=2&q=x%26y"));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer t0k");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(runSync(send(manager, request, "DELETE", R"({"id":1})")));

    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(reply->rawHeader("Retry-After"), "3");
    EXPECT_EQ(reply->readAll(), R"({"ok":true})");

    // Stops the test here if nothing was recorded, since first() needs a non-empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest recorded = server.requests().first();
    EXPECT_EQ(recorded.method, "DELETE");
    EXPECT_EQ(recorded.path, QStringLiteral("/api/v1/notes/a b"));
    EXPECT_EQ(recorded.rawPath, QStringLiteral("/api/v1/notes/a%20b"));
    EXPECT_EQ(recorded.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("x&y"));
    // Sent as "Authorization" and looked up in lower case, so the lookup must ignore case.
    EXPECT_EQ(recorded.header("authorization"), "Bearer t0k");
    EXPECT_EQ(recorded.body, R"({"id":1})");
}

// Two scripted answers meet three requests: 503, then 200, then 200 again. The fourth request goes
// to a path without a route and gets 404.
TEST(LocalHttpServer, SequencesRepeatTheirLastAnswerAndUnroutedIs404) {
    LocalHttpServer server;
    server.routeSequence("GET", "/s", {ScriptedResponse{503, "busy", {}, {}}, ScriptedResponse{200, "ok", {}, {}}});
    QNetworkAccessManager manager;
    QList<int> statuses;
    for (const char *path : {"/s", "/s", "/s", "/none"}) {
        QUrl url = server.baseUrl();
        url.setPath(QString::fromLatin1(path));
        std::unique_ptr<QNetworkReply> reply(runSync(send(manager, QNetworkRequest(url), "GET", {})));
        statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    }
    EXPECT_EQ(statuses, (QList<int>{503, 200, 200, 404}));
}

TEST(LocalHttpServer, TheFallbackAnswersWhatNoRouteMatches) {
    LocalHttpServer server;
    server.route("GET", "/routed", ScriptedResponse{200, "routed", {}, {}});
    // Echoes method and path, so the body proves that the fallback saw the actual request:
    // /notes/7 gives "202 GET /notes/7", while /routed keeps its own answer.
    server.routeFallback([](const RecordedRequest &request) {
        return ScriptedResponse{202, request.method + " " + request.path.toUtf8(), {}, {}};
    });
    QNetworkAccessManager manager;
    QList<QByteArray> bodies;
    for (const char *path : {"/routed", "/notes/7"}) {
        QUrl url = server.baseUrl();
        url.setPath(QString::fromLatin1(path));
        std::unique_ptr<QNetworkReply> reply(runSync(send(manager, QNetworkRequest(url), "GET", {})));
        bodies.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toByteArray() + " " +
                      reply->readAll());
    }
    EXPECT_EQ(bodies, (QList<QByteArray>{"200 routed", "202 GET /notes/7"}));
}

// The required label has no default, so creation works just when the initial properties reach the
// root. The root is an Item, which also covers the window the harness makes for it.
TEST(QmlHarness, LoadsFindsAndGrabs) {
    QmlHarness harness;
    QObject *root = harness.loadData(R"(
        import QtQuick
        Rectangle {
            required property string label
            color: "steelblue"
            Text { objectName: "caption"; text: parent.label }
        })",
                                     {{"label", QStringLiteral("Hello")}}, QSize(200, 100));
    ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
    auto *caption = harness.find<QQuickItem>(QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->property("text").toString(), QStringLiteral("Hello"));
    const QString png = harness.grab(QStringLiteral("harness-selftest"));
    // A failed grab returns an empty path, which does not exist as a file, so this one check
    // covers both rendering and saving.
    EXPECT_TRUE(QFileInfo::exists(png)) << png.toStdString();
}
