/*
 * Runs HttpAnalyticsClient against a LocalHttpServer and checks the JSON bodies that reach POST
 * /capture/. The route is scripted and the configuration filled in before start(), and the tests
 * wait for the expected number of requests before they read any. The later tests join
 * UncaughtErrorRecorder to the client through a file path: a process that dies leaves a record
 * there, and a client started with the same path sends it or leaves it, depending on
 * captureErrors. Lifecycle events are switched off throughout, since they would upset the request
 * counts.
 */
#include "platform/analytics/HttpAnalyticsClient.h"
#include "platform/analytics/UncaughtErrorRecorder.h"

#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("phc_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG");
} // namespace

TEST(HttpAnalyticsClient, PostsEventsWithSuperPropertiesAndIdentity) {
    LocalHttpServer server;
    server.route("POST", "/capture/", ScriptedResponse::json(200, R"({"status":1})"));
    HttpAnalyticsClient client;
    client.capture("before_start", std::nullopt); // dropped: not started
    AnalyticsClientConfiguration configuration;
    configuration.projectKey = kKey;
    configuration.ingestionAddress = server.baseUrl();
    configuration.captureApplicationLifecycleEvents = false;
    client.start(configuration);
    client.registerSuperProperties({{"platform", "Mac"}});
    client.identify("42", {{"name", "Ada"}});
    client.capture("task_created", QVariantMap{{"from_note", true}});
    // Two requests are due: the one identify() makes by itself and the captured event.
    ASSERT_TRUE(server.waitForRequests(2));

    // Keyed by event name because the two requests may arrive in either order. QMap hands its keys
    // back sorted, and '$' sorts before 't', so the comparison below is stable; a "before_start"
    // body among the requests would show up as an extra key.
    QMap<QString, QJsonObject> bodies;
    for (const auto &request : server.requests()) {
        EXPECT_EQ(request.header("content-type"), "application/json");
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        bodies.insert(body.value("event").toString(), body);
    }
    ASSERT_EQ(bodies.keys(), (QStringList{"$identify", "task_created"}));
    const QJsonObject event = bodies.value("task_created");
    EXPECT_EQ(event.value("api_key").toString(), kKey);
    EXPECT_EQ(event.value("distinct_id").toString(), "42");
    EXPECT_EQ(event.value("properties").toObject().value("from_note"), true);
    EXPECT_EQ(event.value("properties").toObject().value("platform"), "Mac");
    // The traits given to identify() travel one level deeper than ordinary properties, under
    // "$set".
    EXPECT_EQ(bodies.value("$identify").value("properties").toObject().value("$set").toObject().value("name"),
              "Ada");
}

namespace {

// Ends the process the way a fault in the app would.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
[[noreturn]] void throwPastNoexcept() noexcept {
    // An exception can't leave a noexcept function: std::terminate runs instead, so no catch
    // further up, the test framework's included, can keep the process alive.
    throw std::runtime_error("index 7 out of range");
}
#pragma GCC diagnostic pop

// The "$exception" events the server received.
QList<QJsonObject> exceptions(const LocalHttpServer &server) {
    // Other events are skipped, so the size of the result counts errors and nothing else.
    QList<QJsonObject> found;
    for (const auto &request : server.requests()) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value("event").toString() == "$exception") {
            found.append(body);
        }
    }
    return found;
}

} // namespace

// An error that ends the process is kept, in a file only the user can read,
// and sent once at the next start when error capture is on.
TEST(HttpAnalyticsClient, AnErrorThatEndedThePreviousRunIsSentAtTheNextStart) {
    QTemporaryDir folder;
    // Both cases use this path, so the first must end with the file gone for the second to prove
    // anything.
    const QString file = folder.filePath("uncaught-error.json");
    struct Case {
        const char *name;
        // Called in the child process of the death test, never in the test process itself.
        std::function<void()> crash;
        // The type is expected as a readable name, not the mangled one, and the message with its
        // arguments filled in: "%d" with 9 reads "9".
        UncaughtErrorRecorder::Error expected;
    };
    const QList<Case> cases{
        {"uncaught exception", [] { throwPastNoexcept(); },
         {"std::runtime_error", "index 7 out of range"}},
        {"fatal Qt message", [] { qFatal("store schema %d is newer than this app", 9); },
         {"qFatal", "store schema 9 is newer than this app"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The block runs in a child process, so the recorder's handlers are not installed in the
        // test process and the file is all that passes between the two. Both ways of crashing end
        // in abort(), hence SIGABRT.
        EXPECT_EXIT(
            {
                UncaughtErrorRecorder::install(file);
                row.crash();
            },
            ::testing::KilledBySignal(SIGABRT), "");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // The mask drops the file-type bits: a regular file's 0100600 becomes 0600.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        LocalHttpServer server;
        server.route("POST", "/capture/", ScriptedResponse::json(200, R"({"status":1})"));
        HttpAnalyticsClient client;
        AnalyticsClientConfiguration configuration;
        configuration.projectKey = kKey;
        configuration.ingestionAddress = server.baseUrl();
        configuration.captureApplicationLifecycleEvents = false;
        configuration.uncaughtErrorFile = file;
        client.start(configuration);
        client.registerSuperProperties({{"platform", "Linux"}});
        ASSERT_TRUE(server.waitForRequests(1));
        const QList<QJsonObject> sent = exceptions(server);
        // Must be an ASSERT: first() below needs a list that isn't empty.
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject properties = sent.first().value("properties").toObject();
        EXPECT_EQ(properties.value("$exception_type").toString(), row.expected.type);
        EXPECT_EQ(properties.value("$exception_message").toString(), row.expected.message);
        EXPECT_EQ(properties.value("$exception_level").toString(), "fatal");
        EXPECT_EQ(properties.value("$exception_handled"), false);
        // Sent after the start-up's own calls: the super-properties are on it.
        EXPECT_EQ(properties.value("platform").toString(), "Linux");
        // Once: the record is gone.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST(HttpAnalyticsClient, WithErrorCaptureOffAKeptErrorIsNotSent) {
    QTemporaryDir folder;
    const QString file = folder.filePath("uncaught-error.json");
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Stands in for a crash by writing the record by hand. It is closed before the client starts,
    // so the content is on disk by then.
    kept.write(R"({"type":"std::logic_error","message":"kept"})");
    kept.close();

    LocalHttpServer server;
    server.route("POST", "/capture/", ScriptedResponse::json(200, R"({"status":1})"));
    HttpAnalyticsClient client;
    AnalyticsClientConfiguration configuration;
    configuration.projectKey = kKey;
    configuration.ingestionAddress = server.baseUrl();
    configuration.captureApplicationLifecycleEvents = false;
    configuration.captureErrors = false;
    configuration.uncaughtErrorFile = file;
    client.start(configuration);
    // Lets work that start() may have queued run first, so that a wrongly sent error would go out
    // ahead of the marker.
    QCoreApplication::processEvents();
    // That something was not sent can't be waited for. The marker gives the test a request to wait
    // for; without it the list could be empty merely because nothing had arrived yet.
    client.capture("marker", std::nullopt);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(exceptions(server).isEmpty());
    // Left for a run that captures errors.
    EXPECT_TRUE(QFile::exists(file));
}
