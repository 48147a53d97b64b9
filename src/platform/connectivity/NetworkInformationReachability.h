#pragma once

#include "platform/connectivity/ReachabilitySource.h"

// Reachability from Qt's network information backend (NetworkManager on
// Linux). When no backend loads it never reports, so the app stays online.
class NetworkInformationReachability : public ReachabilitySource {
    Q_OBJECT
public:
    explicit NetworkInformationReachability(QObject *parent = nullptr);
    // False until the backend has loaded, and when none could be.
    bool isAvailable() const { return m_available; }

private:
    void start();
    void report(int reachability);
    bool m_available = false;
};
