#pragma once

#include "platform/keychain/Keychain.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <type_traits>
#include <utility>

// Runs secure-storage calls on a thread of its own, one after the other in the
// order they were handed in, so that a keyring prompt (unlocking a locked
// keyring, creating a missing one) never holds the caller's thread.
//
// Once the storage has answered notAvailable (no Secret Service, an unlock or a
// new keyring refused), every later call answers notAvailable without reaching
// it: the user is asked at most once per run, and the app keeps what it would
// have stored in memory for this run.
class KeychainWorker : public QObject {
    Q_OBJECT
public:
    explicit KeychainWorker(Keychain &keychain, QObject *parent = nullptr);
    // Waits for the calls already handed in.
    ~KeychainWorker() override;

    // Over the Secret Service; made on first use, on the main thread.
    static KeychainWorker &shared();

    // Runs job(keychain) on the worker's thread; the future holds its result.
    // The keychain handed to the job may be used on that thread only.
    template <typename Job>
    auto run(Job job) -> QFuture<std::invoke_result_t<Job, Keychain &>> {
        return QtConcurrent::run(&m_pool, [this, job = std::move(job)]() mutable { return job(m_gate); });
    }

    // The storage answered notAvailable once in this run.
    bool isUnavailable() const { return m_gate.isClosed(); }

Q_SIGNALS:
    // The storage first answered notAvailable (emitted once, on the worker's owner thread).
    void unavailable();

private:
    // Forwards to the storage until it answers notAvailable, then answers that itself.
    class Gate : public Keychain {
    public:
        Gate(Keychain &keychain, KeychainWorker &owner) : m_keychain(keychain), m_owner(owner) {}
        KeychainReadResult read(const KeychainItemQuery &query) override;
        KeychainStatus update(const KeychainItemQuery &query, const QByteArray &value) override;
        KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) override;
        KeychainStatus remove(const KeychainItemQuery &query) override;
        bool isClosed() const { return m_closed.load(); }

    private:
        KeychainStatus pass(KeychainStatus status);

        Keychain &m_keychain;
        KeychainWorker &m_owner;
        std::atomic_bool m_closed{false};
    };

    Gate m_gate;
    QThreadPool m_pool;
};
