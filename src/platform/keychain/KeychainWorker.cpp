#include "KeychainWorker.h"

#include "platform/core/Log.h"
#include "platform/keychain/LibsecretKeychain.h"

KeychainWorker::KeychainWorker(Keychain &keychain, QObject *parent)
    : QObject(parent), m_gate(keychain, *this) {
    // One thread: calls run one after the other, in the order they came.
    m_pool.setMaxThreadCount(1);
}

KeychainWorker::~KeychainWorker() {
    m_pool.waitForDone();
}

KeychainWorker &KeychainWorker::shared() {
    static KeychainWorker worker(LibsecretKeychain::shared());
    return worker;
}

KeychainStatus KeychainWorker::Gate::pass(KeychainStatus status) {
    if (status == KeychainStatus::notAvailable && !m_closed.exchange(true)) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Keychain"),
                    QStringLiteral("Secure storage is not available: secrets are kept for this run only"));
        QMetaObject::invokeMethod(
            &m_owner, [owner = &m_owner] { Q_EMIT owner->unavailable(); }, Qt::QueuedConnection);
    }
    return status;
}

KeychainReadResult KeychainWorker::Gate::read(const KeychainItemQuery &query) {
    if (m_closed) {
        return {KeychainStatus::notAvailable, std::nullopt};
    }
    KeychainReadResult result = m_keychain.read(query);
    pass(result.status);
    return result;
}

KeychainStatus KeychainWorker::Gate::update(const KeychainItemQuery &query, const QByteArray &value) {
    return m_closed ? KeychainStatus::notAvailable : pass(m_keychain.update(query, value));
}

KeychainStatus KeychainWorker::Gate::add(const KeychainItemQuery &query, const QByteArray &value) {
    return m_closed ? KeychainStatus::notAvailable : pass(m_keychain.add(query, value));
}

KeychainStatus KeychainWorker::Gate::remove(const KeychainItemQuery &query) {
    return m_closed ? KeychainStatus::notAvailable : pass(m_keychain.remove(query));
}
