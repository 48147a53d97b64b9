#pragma once

#include "platform/keychain/Keychain.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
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
//
// Going away never waits without end for the storage: a call that waits for a
// prompt nobody answers (a locked keyring in a session without a prompter) is
// interrupted, and one that still does not return is left to finish on its own
// thread (see ~KeychainWorker).
class KeychainWorker : public QObject {
    Q_OBJECT
public:
    // How long going away lets the calls handed in reach the storage (and, up
    // to half a second, how long it then waits for an interrupted call).
    static constexpr std::chrono::milliseconds defaultPatience{3000};

    // The keychain must outlive every call handed in (a call left running by
    // the destructor included).
    explicit KeychainWorker(Keychain &keychain, QObject *parent = nullptr);
    KeychainWorker(Keychain &keychain, std::chrono::milliseconds patience, QObject *parent = nullptr);
    // Lets the calls already handed in finish for up to the patience. Past it,
    // the storage is interrupted and answers no more: every call then answers
    // notAvailable (a write is reported as failed, as when the keyring refuses
    // it). A call that the storage still holds after that keeps the worker's
    // thread and state to itself and finishes its future if it ever returns.
    ~KeychainWorker() override;

    // Over the Secret Service (the keychain module, opened at the first call);
    // made on first use, on the main thread.
    static KeychainWorker &shared();

    // Runs job(keychain) on the worker's thread; the future holds its result.
    // The keychain handed to the job may be used on that thread only.
    template <typename Job> auto run(Job job) -> QFuture<std::invoke_result_t<Job, Keychain &>> {
        using Result = std::invoke_result_t<Job, Keychain &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        enqueue([promise, job = std::move(job)](Keychain &keychain) mutable {
            if constexpr (std::is_void_v<Result>) {
                job(keychain);
            } else {
                promise->addResult(job(keychain));
            }
            promise->finish();
        });
        return future;
    }

    // The storage answered notAvailable once in this run.
    bool isUnavailable() const;

Q_SIGNALS:
    // The storage first answered notAvailable (emitted once, on the worker's owner thread).
    void unavailable();

private:
    struct Core;

    void enqueue(std::function<void(Keychain &)> job);

    // Shared with the thread, which may outlive the worker.
    std::shared_ptr<Core> m_core;
    std::chrono::milliseconds m_patience;
    std::thread m_thread;
};
