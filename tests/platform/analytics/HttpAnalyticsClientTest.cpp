#include "platform/analytics/HttpAnalyticsClient.h"

#include "LocalHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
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
    ASSERT_TRUE(server.waitForRequests(2));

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
    EXPECT_EQ(bodies.value("$identify").value("properties").toObject().value("$set").toObject().value("name"),
              "Ada");
}
