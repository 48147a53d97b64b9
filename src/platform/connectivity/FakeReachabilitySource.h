#pragma once

#include "platform/connectivity/ReachabilitySource.h"

// Reachability under a test's control.
class FakeReachabilitySource : public ReachabilitySource {
    Q_OBJECT
public:
    using ReachabilitySource::ReachabilitySource;
    // Reports one update, as the system would (repeats included).
    void report(bool online) { Q_EMIT updated(online); }
};
