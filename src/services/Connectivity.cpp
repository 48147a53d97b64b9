/*
 * Relays a reachability source as Qt signals, with apply() dropping updates that repeat the
 * current state.
 */
#include "services/Connectivity.h"

#include "platform/connectivity/NetworkInformationReachability.h"

Connectivity::Connectivity(std::unique_ptr<ReachabilitySource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source)) {
    // Without a source nothing calls apply(), so the state stays online.
    if (m_source) {
        connect(m_source.get(), &ReachabilitySource::updated, this, &Connectivity::apply);
    }
}

Connectivity::~Connectivity() = default;

Connectivity &Connectivity::shared() {
    static auto *instance = new Connectivity(std::make_unique<NetworkInformationReachability>());
    return *instance;
}

Connectivity *Connectivity::create(QQmlEngine *, QJSEngine *) {
    auto *instance = &shared();
    // Keeps the QML engine from deleting the instance, which C++ code shares.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void Connectivity::apply(bool online) {
    if (online == m_isOnline) {
        return;
    }
    // Stored before the signals, so slots calling isOnline() see the new state.
    m_isOnline = online;
    Q_EMIT isOnlineChanged(online);
    if (online) {
        Q_EMIT reconnected();
    }
}
