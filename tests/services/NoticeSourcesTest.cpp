/*
 * Loads the two notices into one QML scene bound to live C++ objects, then changes those objects
 * and checks how the notices react. Connectivity is driven through a fake reachability source,
 * ServiceRetryStatus by its own begin and end calls. The expectations follow each change directly,
 * with no wait between, so an update must be in place by the time the call returns. The offline
 * notice is judged by its visibility, the slow one by its `slow` property.
 */
#include "backend/ServiceRetryStatus.h"
#include "platform/connectivity/FakeReachabilitySource.h"
#include "platform/ui/UiKit.h"
#include "services/Connectivity.h"

#include "QmlHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

// The two notices observe the app's real sources, not flags copied by hand.
TEST(ServiceNotices, FollowConnectivityAndTheSlowServiceStatus) {
    auto source = std::make_unique<FakeReachabilitySource>();
    // Taken before the move below, which leaves `source` empty. The pointer does not own the fake,
    // so it may be used only while `connectivity` keeps it alive.
    FakeReachabilitySource *network = source.get();
    Connectivity connectivity(std::move(source));
    ServiceRetryStatus retries;

    QmlHarness harness;
    UiKit::prepare(harness.engine());
    QObject *root = harness.loadData(R"(
        import QtQuick
        import Corvane.Ui
        Column {
            width: 500
            height: 200
            required property QtObject connectivity
            required property QtObject retries
            OfflineNotice {
                objectName: "offline"
                width: parent.width
                text: "You’re offline."
                connectivity: parent.connectivity
            }
            ServiceRetryNotice {
                objectName: "slow"
                width: parent.width
                height: 60
                text: "Taking longer than usual, we’ll keep trying."
                retries: parent.retries
            }
        })",
                                     {{"connectivity", QVariant::fromValue<QObject *>(&connectivity)},
                                      {"retries", QVariant::fromValue<QObject *>(&retries)}});
    ASSERT_NE(root, nullptr) << harness.errors().join('\n').toStdString();
    auto *offline = harness.find<QQuickItem>(QStringLiteral("offline"));
    auto *slow = harness.find<QQuickItem>(QStringLiteral("slow"));
    ASSERT_TRUE(offline && slow);

    // Online until the first update says otherwise.
    EXPECT_FALSE(offline->isVisible());
    network->report(false);
    EXPECT_TRUE(offline->isVisible());
    network->report(true);
    EXPECT_FALSE(offline->isVisible());

    EXPECT_FALSE(slow->property("slow").toBool());
    // Two overlapping requests show that the status counts instead of toggling: 2 open, then 1 and
    // still slow, then 0 and no longer slow.
    retries.beginSlowRequest();
    retries.beginSlowRequest();
    EXPECT_TRUE(slow->property("slow").toBool());
    retries.endSlowRequest();
    EXPECT_TRUE(slow->property("slow").toBool()); // one request still waits
    retries.endSlowRequest();
    EXPECT_FALSE(slow->property("slow").toBool());
}
