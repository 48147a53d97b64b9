#pragma once

#include "account/SecureTokenStorage.h"

#include <QCoroTask>
#include <QFuture>
#include <QMutex>
#include <QString>
#include <memory>

class KeychainWorker;

// The token item of the secure storage, reached only through a keychain
// worker: the caller's thread never waits for the keyring. The item is read
// once (startLoading); writes and deletes are queued behind that read and are
// the value of this run at once, whatever the keyring makes of them. A write
// the keyring refuses, or whose read-back differs, leaves no item behind and
// keeps the token for this run only. Main thread; the worker must outlive it.
class BackgroundTokenStorage : public SecureTokenStorage {
public:
    BackgroundTokenStorage(KeychainWorker &worker, const QString &service, const QString &account);
    ~BackgroundTokenStorage() override;

    // Queues the one read of the item. Later calls do nothing.
    void startLoading();
    // Completes once the read has been answered (starting it if needed).
    QCoro::Task<void> load();

    // The value of this run: the latest write or delete, else what the read
    // found; absent before the read has been answered.
    std::optional<QString> readToken() override;
    // Always true: the token is this run's at once; the keychain write follows.
    bool writeToken(const QString &token) override;
    void deleteToken() override;
    // False once the secure storage refused a call or a write was not kept,
    // and while the read has been asked and not answered.
    bool survivesRestart() const override;

private:
    struct State;

    KeychainWorker &m_worker;
    const QString m_service;
    const QString m_account;
    std::shared_ptr<State> m_state;
    QFuture<void> m_loading;
    bool m_loadingStarted = false;
};
