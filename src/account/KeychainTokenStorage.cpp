/*
 * Keeps the token in the keychain with a cached last answer in front of it. Each method holds the
 * mutex across its keychain call, so a read cannot put an old value back into the cache while a
 * write is under way.
 */
#include "KeychainTokenStorage.h"

#include "platform/keychain/Keychain.h"

#include <QStringDecoder>

namespace {

std::optional<QString> strictUtf8(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end an error instead of input awaiting more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

KeychainTokenStorage::KeychainTokenStorage(Keychain &keychain, QString service, QString account)
    : m_keychain(keychain), m_service(std::move(service)), m_account(std::move(account)) {}

std::optional<QString> KeychainTokenStorage::readToken() {
    QMutexLocker lock(&m_mutex);
    if (m_lastRead) {
        return *m_lastRead;
    }
    const KeychainReadResult result = m_keychain.read({m_service, m_account});
    if (result.status == KeychainStatus::success && result.value) {
        const std::optional<QString> token = strictUtf8(*result.value);
        // Bytes that are not UTF-8 are remembered as "no token" too.
        m_lastRead = token;
        return token;
    }
    // Other failures are not cached, so the next read asks the keychain again.
    if (result.status == KeychainStatus::itemNotFound) {
        m_lastRead = std::optional<QString>();
    }
    return std::nullopt;
}

bool KeychainTokenStorage::writeToken(const QString &token) {
    QMutexLocker lock(&m_mutex);
    // Dropped before the update, so the next read asks the storage even if this write fails.
    m_lastRead.reset();
    const KeychainItemQuery query{m_service, m_account};
    const QByteArray value = token.toUtf8();
    const KeychainStatus updated = m_keychain.update(query, value);
    if (updated == KeychainStatus::success) {
        return true;
    }
    if (updated != KeychainStatus::itemNotFound) {
        return false;
    }
    return m_keychain.add(query, value) == KeychainStatus::success;
}

void KeychainTokenStorage::deleteToken() {
    QMutexLocker lock(&m_mutex);
    m_lastRead.reset();
    m_keychain.remove({m_service, m_account});
}
