#pragma once

#include "account/KeychainHelper.h"
#include "backend/DeviceUUIDProvider.h"

#include <QMutex>

class Defaults;
class Keychain;

// The device UUID kept across launches: in secure storage under
// "com.Kestrova.tovarel.deviceUUID", with a copy under "device_uuid" in the
// defaults. Whatever text either holds is the UUID; the secure item wins.
// Any thread.
class PersistentDeviceUUID : public DeviceUUIDProvider {
public:
    PersistentDeviceUUID(Keychain &keychain, Defaults &defaults);

    // Over the Secret Service and the standard defaults.
    static PersistentDeviceUUID &shared();

    // The secure item's text; else the defaults copy, saved into secure
    // storage; else a new upper-case UUID saved in both.
    QString persistentDeviceUUID() override;

    static inline const QString keychainKey = QStringLiteral("com.Kestrova.tovarel.deviceUUID");
    static inline const QString defaultsKey = QStringLiteral("device_uuid");

private:
    KeychainHelper m_keychain;
    Defaults &m_defaults;
    QMutex m_mutex;
};
