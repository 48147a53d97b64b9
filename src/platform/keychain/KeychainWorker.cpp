#include "KeychainWorker.h"

#include "platform/core/Log.h"
#include "platform/keychain/ModuleKeychain.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

// The queue, its thread's state and the gate in front of the storage: owned
// together by the worker and its thread, so that a call the storage holds past
// the worker's end still finds all of it.
struct KeychainWorker::Core : public Keychain {
    Core(Keychain &storage_, KeychainWorker *owner_) : storage(storage_), owner(owner_) {}

    // Forwards to the storage until it answers notAvailable or the worker
    // gave up on it, then answers notAvailable itself.
    KeychainReadResult read(const KeychainItemQuery &query) override {
        if (answersItself()) {
            return {KeychainStatus::notAvailable, std::nullopt};
        }
        KeychainReadResult result = storage.read(query);
        pass(result.status);
        return result;
    }
    KeychainStatus update(const KeychainItemQuery &query, const QByteArray &value) override {
        return answersItself() ? KeychainStatus::notAvailable : pass(storage.update(query, value));
    }
    KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) override {
        return answersItself() ? KeychainStatus::notAvailable : pass(storage.add(query, value));
    }
    KeychainStatus remove(const KeychainItemQuery &query) override {
        return answersItself() ? KeychainStatus::notAvailable : pass(storage.remove(query));
    }

    bool answersItself() const { return closed.load() || abandoned.load(); }

    KeychainStatus pass(KeychainStatus status) {
        // An interrupted call says nothing about the storage.
        if (status != KeychainStatus::notAvailable || abandoned.load() || closed.exchange(true)) {
            return status;
        }
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Keychain"),
                    QStringLiteral("Secure storage is not available: secrets are kept for this run only"));
        std::lock_guard lock(mutex);
        if (owner) {
            QMetaObject::invokeMethod(
                owner, [target = owner] { Q_EMIT target->unavailable(); }, Qt::QueuedConnection);
        }
        return status;
    }

    // Runs the jobs in their order until the worker goes away and none is left.
    static void serve(const std::shared_ptr<Core> &core) {
        std::unique_lock lock(core->mutex);
        for (;;) {
            core->wake.wait(lock, [&] { return core->stopping || !core->jobs.empty(); });
            if (core->jobs.empty()) {
                break;
            }
            std::function<void(Keychain &)> job = std::move(core->jobs.front());
            core->jobs.pop_front();
            lock.unlock();
            job(*core);
            lock.lock();
        }
        core->finished = true;
        core->done.notify_all();
    }

    Keychain &storage;
    // The storage answered notAvailable.
    std::atomic_bool closed{false};
    // The worker went away while the storage held a call.
    std::atomic_bool abandoned{false};

    std::mutex mutex;
    std::condition_variable wake; // a job came, or the worker is going away
    std::condition_variable done; // the thread left
    std::deque<std::function<void(Keychain &)>> jobs;
    bool stopping = false;
    bool finished = false;
    // Null once the worker went away.
    KeychainWorker *owner;
};

namespace {

constexpr std::chrono::milliseconds interruptedPatience{500};

} // namespace

KeychainWorker::KeychainWorker(Keychain &keychain, QObject *parent)
    : KeychainWorker(keychain, defaultPatience, parent) {}

KeychainWorker::KeychainWorker(Keychain &keychain, std::chrono::milliseconds patience, QObject *parent)
    : QObject(parent), m_core(std::make_shared<Core>(keychain, this)), m_patience(patience) {
    // One thread: calls run one after the other, in the order they came.
    m_thread = std::thread([core = m_core] { Core::serve(core); });
}

KeychainWorker::~KeychainWorker() {
    std::unique_lock lock(m_core->mutex);
    m_core->stopping = true;
    m_core->wake.notify_all();
    const auto left = [this] {
        return m_core->finished;
    };
    bool joined = m_core->done.wait_for(lock, m_patience, left);
    if (!joined) {
        // The storage holds a call, most likely on a prompt that nobody
        // answers: everything from here answers notAvailable.
        m_core->abandoned = true;
        lock.unlock();
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Keychain"),
                    QStringLiteral("Secure storage did not answer in time: its pending calls are given up"));
        m_core->storage.interrupt();
        lock.lock();
        // An interrupted call returns at once or not at all (libsecret keeps
        // a call whose prompt it dismissed): a short wait tells which.
        joined = m_core->done.wait_for(lock, std::min(m_patience, interruptedPatience), left);
    }
    m_core->owner = nullptr;
    std::deque<std::function<void(Keychain &)>> rest;
    if (!joined) {
        rest.swap(m_core->jobs);
    }
    lock.unlock();
    if (joined) {
        m_thread.join();
        return;
    }
    // The call still held keeps the thread and the core; the jobs behind it
    // are answered here, at once.
    m_thread.detach();
    for (std::function<void(Keychain &)> &job : rest) {
        job(*m_core);
    }
}

KeychainWorker &KeychainWorker::shared() {
    static KeychainWorker worker(ModuleKeychain::shared());
    return worker;
}

bool KeychainWorker::isUnavailable() const {
    return m_core->closed.load();
}

void KeychainWorker::enqueue(std::function<void(Keychain &)> job) {
    {
        std::lock_guard lock(m_core->mutex);
        m_core->jobs.push_back(std::move(job));
    }
    m_core->wake.notify_one();
}
