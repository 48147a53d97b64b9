/*
 * Turns the readings of a reachability source into change signals, through one shared instance
 * that is never deleted.
 */
#include "app/services/MacConnectivity.h"

#include "platform/connectivity/NetworkInformationReachability.h"

MacConnectivity::MacConnectivity(std::unique_ptr<ReachabilitySource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source)) {
    if (m_source) {
        connect(m_source.get(), &ReachabilitySource::updated, this, &MacConnectivity::apply);
    }
}

MacConnectivity::~MacConnectivity() = default;

MacConnectivity &MacConnectivity::shared() {
    static auto *instance = new MacConnectivity(std::make_unique<NetworkInformationReachability>());
    return *instance;
}

MacConnectivity *MacConnectivity::create(QQmlEngine *, QJSEngine *) {
    auto *instance = &shared();
    // Without this the QML engine could delete the instance that C++ callers still reach through
    // shared().
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void MacConnectivity::apply(bool online) {
    // Repeated readings emit nothing, so reconnected() fires only on a change from offline to
    // online.
    if (online == m_isOnline) {
        return;
    }
    m_isOnline = online;
    Q_EMIT isOnlineChanged(online);
    if (online) {
        Q_EMIT reconnected();
    }
}
