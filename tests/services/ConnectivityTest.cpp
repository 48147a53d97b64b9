#include "services/Connectivity.h"
#include "platform/connectivity/FakeReachabilitySource.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(Connectivity, FollowsReachabilityAndSignalsEachReturn) {
    auto source = std::make_unique<FakeReachabilitySource>();
    auto *fake = source.get();
    Connectivity connectivity(std::move(source));
    QSignalSpy changed(&connectivity, &Connectivity::isOnlineChanged);
    QSignalSpy reconnected(&connectivity, &Connectivity::reconnected);

    // Online until the first update says otherwise; a first "online" changes nothing.
    EXPECT_TRUE(connectivity.isOnline());
    fake->report(true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reconnected.count(), 0);

    struct Step {
        bool online;
        int changes;
        int reconnects;
    };
    const Step steps[] = {
        {false, 1, 0}, // the drop emits no reconnection
        {false, 1, 0}, // a repeated status is not a change
        {true, 2, 1},  // the return emits once
        {true, 2, 1},  {false, 3, 1}, {true, 4, 2},
    };
    for (const auto &step : steps) {
        fake->report(step.online);
        EXPECT_EQ(connectivity.isOnline(), step.online);
        EXPECT_EQ(changed.count(), step.changes);
        EXPECT_EQ(reconnected.count(), step.reconnects);
    }
}

TEST(Connectivity, ObserversSeeOnlyLaterReturns) {
    auto source = std::make_unique<FakeReachabilitySource>();
    auto *fake = source.get();
    Connectivity connectivity(std::move(source));
    fake->report(false);
    fake->report(true);
    // Starting to observe while online: nothing until the next offline-to-online change.
    QSignalSpy reconnected(&connectivity, &Connectivity::reconnected);
    fake->report(true);
    EXPECT_EQ(reconnected.count(), 0);
    fake->report(false);
    fake->report(true);
    EXPECT_EQ(reconnected.count(), 1);
}
