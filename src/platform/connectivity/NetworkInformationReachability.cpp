#include "platform/connectivity/NetworkInformationReachability.h"

#include "platform/core/Log.h"

#include <QNetworkInformation>

NetworkInformationReachability::NetworkInformationReachability(QObject *parent) : ReachabilitySource(parent) {
    // The backend (a plugin, with its bus or GIO set-up) loads on the main
    // loop, once the app has started: the state is reported from there anyway.
    QMetaObject::invokeMethod(this, &NetworkInformationReachability::start, Qt::QueuedConnection);
}

void NetworkInformationReachability::start() {
    m_available = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!m_available) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Connectivity"),
                    QStringLiteral("No network information backend; assuming online."));
        return;
    }
    auto *information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { report(int(reachability)); });
    report(int(information->reachability()));
}

void NetworkInformationReachability::report(int reachability) {
    switch (QNetworkInformation::Reachability(reachability)) {
    case QNetworkInformation::Reachability::Unknown:
        return;
    case QNetworkInformation::Reachability::Online:
        Q_EMIT updated(true);
        return;
    default: // Disconnected, or only the local network or site
        Q_EMIT updated(false);
        return;
    }
}
