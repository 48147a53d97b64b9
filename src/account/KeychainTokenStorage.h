#pragma once

#include "account/SecureTokenStorage.h"

#include <QMutex>

class Keychain;

// The token as a generic password item of the secure storage, identified by
// its service and account; the value is the token's UTF-8 bytes.
//
// Only this process writes the item, so the last value read is kept and
// answered again until the next write or delete, which always go to the
// secure storage and make the next read ask it again.
class KeychainTokenStorage : public SecureTokenStorage {
public:
    KeychainTokenStorage(Keychain &keychain, QString service, QString account);

    std::optional<QString> readToken() override;
    // Updates the item's value; when there is no item yet, adds one.
    bool writeToken(const QString &token) override;
    void deleteToken() override;

    const QString &service() const { return m_service; }
    const QString &account() const { return m_account; }

private:
    Keychain &m_keychain;
    const QString m_service;
    const QString m_account;
    QMutex m_mutex;
    // Set after a read that reached the storage: the token it found, or nullopt for none.
    std::optional<std::optional<QString>> m_lastRead;
};
