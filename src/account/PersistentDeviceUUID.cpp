#include "PersistentDeviceUUID.h"

#include "platform/defaults/JsonFileDefaults.h"
#include "platform/keychain/LibsecretKeychain.h"

#include <QUuid>

PersistentDeviceUUID::PersistentDeviceUUID(Keychain &keychain, Defaults &defaults)
    : m_keychain(keychain), m_defaults(defaults) {}

PersistentDeviceUUID &PersistentDeviceUUID::shared() {
    static PersistentDeviceUUID provider(LibsecretKeychain::shared(), JsonFileDefaults::standard());
    return provider;
}

QString PersistentDeviceUUID::persistentDeviceUUID() {
    QMutexLocker lock(&m_mutex);
    if (std::optional<QString> stored = m_keychain.read(keychainKey)) {
        return *stored;
    }
    if (std::optional<QString> copy = m_defaults.string(defaultsKey)) {
        m_keychain.save(*copy, keychainKey);
        return *copy;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_keychain.save(uuid, keychainKey);
    m_defaults.set(defaultsKey, uuid);
    return uuid;
}
