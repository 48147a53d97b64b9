/*
 * Settles one device UUID per run and keeps it in m_uuid, which stays unchanged once set. The
 * keychain read is queued on a worker and awaited by load(), while persistentDeviceUUID() settles
 * at once with what is at hand. Both end in settle(), which picks the source and fills whichever
 * store lacks the value.
 */
#include "PersistentDeviceUUID.h"

#include "account/KeychainHelper.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/keychain/KeychainWorker.h"

#include <QCoroFuture>
#include <QUuid>

PersistentDeviceUUID::PersistentDeviceUUID(KeychainWorker &keychain, Defaults &defaults)
    : m_keychain(keychain), m_defaults(defaults) {}

PersistentDeviceUUID &PersistentDeviceUUID::shared() {
    static PersistentDeviceUUID provider(KeychainWorker::shared(), JsonFileDefaults::standard());
    return provider;
}

void PersistentDeviceUUID::startLoading() {
    if (m_readingStarted || m_uuid) {
        return;
    }
    m_readingStarted = true;
    m_reading = m_keychain.run([](Keychain &keychain) { return KeychainHelper(keychain).read(keychainKey); });
}

QCoro::Task<void> PersistentDeviceUUID::load() {
    startLoading();
    if (m_uuid) {
        co_return;
    }
    // The local copy shares the state of the queued read, so the wait does not depend on the
    // member.
    QFuture<std::optional<QString>> reading = m_reading;
    co_await reading;
    // persistentDeviceUUID() may have settled a value during the wait; that value stands and the
    // read is ignored.
    if (!m_uuid) {
        settle(reading.result());
    }
}

QString PersistentDeviceUUID::persistentDeviceUUID() {
    if (m_uuid) {
        return *m_uuid;
    }
    // Not read yet: the secure item is not waited for on this thread.
    return settle(std::nullopt);
}

QString PersistentDeviceUUID::settle(const std::optional<QString> &stored) {
    const auto saveSecurely = [this](const QString &uuid) {
        // The text is captured by value because the job can outlive the caller's string.
        m_keychain.run([uuid](Keychain &keychain) { KeychainHelper(keychain).save(uuid, keychainKey); });
    };
    if (stored) {
        m_uuid = stored;
    } else if (std::optional<QString> copy = m_defaults.string(defaultsKey)) {
        m_uuid = copy;
        saveSecurely(*copy);
    } else {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_uuid = uuid;
        m_defaults.set(defaultsKey, uuid);
        saveSecurely(uuid);
    }
    return *m_uuid;
}
