#pragma once

#include "platform/keychain/Keychain.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Secure storage in memory, for tests. Each call can be made to fail with a
// chosen status, and reads can be made to answer other bytes than stored.
// Every call is recorded as "<operation> <account>" (operation: read, update,
// add, remove).
class MemoryKeychain : public Keychain {
public:
    struct Item {
        std::optional<QString> service;
        QString account;
        QByteArray value;
    };

    KeychainReadResult read(const KeychainItemQuery &query) override;
    KeychainStatus update(const KeychainItemQuery &query, const QByteArray &value) override;
    KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) override;
    KeychainStatus remove(const KeychainItemQuery &query) override;

    // Scripted failures: while set, the operation answers this status and changes nothing.
    std::optional<KeychainStatus> readFailure;
    std::optional<KeychainStatus> updateFailure;
    std::optional<KeychainStatus> addFailure;
    std::optional<KeychainStatus> removeFailure;
    // While set, a read that finds an item answers these bytes instead of its value.
    std::optional<QByteArray> readOverride;

    // Test set-up and inspection (not recorded as calls).
    void put(const KeychainItemQuery &query, const QByteArray &value);
    std::optional<QByteArray> valueOf(const KeychainItemQuery &query) const;
    QList<Item> items() const;
    QStringList calls() const;
    void clearCalls();

private:
    static bool matches(const Item &item, const KeychainItemQuery &query);
    qsizetype indexOf(const KeychainItemQuery &query) const;
    void record(const char *operation, const KeychainItemQuery &query);

    mutable QMutex m_mutex;
    QList<Item> m_items;
    QStringList m_calls;
};
