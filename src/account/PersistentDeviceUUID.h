#pragma once

#include "backend/DeviceUUIDProvider.h"

#include <QCoroTask>
#include <QFuture>
#include <optional>

class Defaults;
class KeychainWorker;

// The device UUID kept across launches: in secure storage under
// "com.Kestrova.tovarel.deviceUUID", with a copy under "device_uuid" in the
// defaults. Whatever text either holds is the UUID; the secure item wins.
//
// The secure item is read once per run, through the keychain worker (off the
// main thread), and the answer is kept for the run. Main thread.
class PersistentDeviceUUID : public DeviceUUIDProvider {
public:
    PersistentDeviceUUID(KeychainWorker &keychain, Defaults &defaults);

    // Over the shared keychain worker and the standard defaults.
    static PersistentDeviceUUID &shared();

    // Queues the one read of the secure item. Later calls do nothing.
    void startLoading();
    // Completes once the UUID of this run is settled (starting the read if needed).
    QCoro::Task<void> load();

    // The UUID of this run, the same on every call: the secure item's text;
    // else the defaults copy, saved into secure storage; else a new upper-case
    // UUID saved in both. Before load() has completed it does without the
    // secure item (and never waits for it).
    QString persistentDeviceUUID() override;

    static inline const QString keychainKey = QStringLiteral("com.Kestrova.tovarel.deviceUUID");
    static inline const QString defaultsKey = QStringLiteral("device_uuid");

private:
    QString settle(const std::optional<QString> &stored);

    KeychainWorker &m_keychain;
    Defaults &m_defaults;
    QFuture<std::optional<QString>> m_reading;
    bool m_readingStarted = false;
    std::optional<QString> m_uuid;
};
