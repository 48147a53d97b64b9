#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/MemoryKeychain.h"

#include "RunSync.h"

#include <QCoroFuture>
#include <QSignalSpy>
#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Records the thread of every call it forwards.
class ThreadRecordingKeychain : public MemoryKeychain {
public:
    KeychainReadResult read(const KeychainItemQuery &query) override {
        note();
        return MemoryKeychain::read(query);
    }
    KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) override {
        note();
        return MemoryKeychain::add(query, value);
    }
    QList<QThread *> threads() const {
        QMutexLocker lock(&m_threadsMutex);
        return m_threads;
    }

private:
    void note() {
        QMutexLocker lock(&m_threadsMutex);
        m_threads.append(QThread::currentThread());
    }
    mutable QMutex m_threadsMutex;
    QList<QThread *> m_threads;
};

// Holds each add, as a keyring waiting for a prompt that nobody answers does,
// until it is released or interrupted; an interrupted add answers notAvailable.
class HoldingKeychain : public MemoryKeychain {
public:
    explicit HoldingKeychain(bool honoursInterrupt) : m_honoursInterrupt(honoursInterrupt) {}

    KeychainStatus add(const KeychainItemQuery &query, const QByteArray &value) override {
        std::unique_lock lock(m_mutex);
        ++m_holding;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released || m_interrupted; });
        --m_holding;
        m_changed.notify_all();
        if (m_interrupted) {
            return KeychainStatus::notAvailable;
        }
        lock.unlock();
        return MemoryKeychain::add(query, value);
    }
    void interrupt() override {
        std::lock_guard lock(m_mutex);
        ++m_interrupts;
        if (m_honoursInterrupt) {
            m_interrupted = true;
            m_changed.notify_all();
        }
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Waits (for a long while) until a call is held.
    bool waitUntilHolding() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_holding > 0; });
    }
    int holding() const {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    int interrupts() const {
        std::lock_guard lock(m_mutex);
        return m_interrupts;
    }

private:
    const bool m_honoursInterrupt;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holding = 0;
    int m_interrupts = 0;
    bool m_released = false;
    bool m_interrupted = false;
};

template <typename T> QCoro::Task<T> awaited(QFuture<T> future) {
    co_await future;
    if constexpr (!std::is_void_v<T>) {
        co_return future.result();
    }
}

TEST(KeychainWorkerTest, CallsRunOffTheCallersThreadInTheirOrder) {
    ThreadRecordingKeychain keychain;
    KeychainWorker worker(keychain);
    const KeychainItemQuery item{std::nullopt, QStringLiteral("a")};
    worker.run([item](Keychain &k) { return k.add(item, "1"); });
    QFuture<KeychainReadResult> reading = worker.run([item](Keychain &k) { return k.read(item); });
    const KeychainReadResult read = runSync(awaited(reading));
    EXPECT_EQ(read.value, QByteArray("1"));
    EXPECT_EQ(keychain.calls(), (QStringList{QStringLiteral("add a"), QStringLiteral("read a")}));
    ASSERT_EQ(keychain.threads().size(), 2);
    for (QThread *thread : keychain.threads()) {
        EXPECT_NE(thread, QThread::currentThread());
    }
    EXPECT_FALSE(worker.isUnavailable());
}

TEST(KeychainWorkerTest, AfterTheFirstRefusalNothingReachesTheKeychain) {
    MemoryKeychain keychain;
    keychain.readFailure = KeychainStatus::notAvailable;
    KeychainWorker worker(keychain);
    QSignalSpy unavailable(&worker, &KeychainWorker::unavailable);
    const KeychainItemQuery item{QStringLiteral("s"), QStringLiteral("a")};

    QFuture<QList<KeychainStatus>> statuses = worker.run([item](Keychain &k) {
        return QList<KeychainStatus>{k.read(item).status, k.add(item, "v"), k.update(item, "w"),
                                     k.remove(item), k.read(item).status};
    });
    const QList<KeychainStatus> answered = runSync(awaited(statuses));

    EXPECT_EQ(answered, QList<KeychainStatus>(5, KeychainStatus::notAvailable));
    EXPECT_EQ(keychain.calls(), QStringList{QStringLiteral("read a")});
    EXPECT_TRUE(worker.isUnavailable());
    EXPECT_TRUE(waitUntil([&] { return unavailable.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(unavailable.size(), 1);
    EXPECT_TRUE(keychain.items().isEmpty());
}

// Going away lets the calls handed in reach a keychain that answers: a token
// written just before the app quits is still stored.
TEST(KeychainWorkerTest, GoingAwayFinishesTheCallsHandedIn) {
    MemoryKeychain keychain;
    QFuture<KeychainStatus> adding;
    QFuture<KeychainReadResult> reading;
    {
        KeychainWorker worker(keychain);
        const KeychainItemQuery item{std::nullopt, QStringLiteral("a")};
        adding = worker.run([item](Keychain &k) { return k.add(item, "1"); });
        reading = worker.run([item](Keychain &k) { return k.read(item); });
    }
    ASSERT_TRUE(adding.isFinished());
    ASSERT_TRUE(reading.isFinished());
    EXPECT_EQ(adding.result(), KeychainStatus::success);
    EXPECT_EQ(reading.result().value, QByteArray("1"));
    EXPECT_EQ(keychain.calls(), (QStringList{QStringLiteral("add a"), QStringLiteral("read a")}));
}

// A keychain holding a call (a prompt nobody answers) does not hold the
// worker's end: the held call is interrupted, the calls behind it answer
// notAvailable without reaching the keychain (a write reports its failure), and
// a call the keychain holds even so finishes on its own after the worker is
// gone.
TEST(KeychainWorkerTest, GoingAwayDoesNotWaitForAHeldCall) {
    const struct {
        const char *name;
        bool honoursInterrupt;
        // What the held add answers once it returns, and whether it stored its item.
        KeychainStatus heldAnswer;
        bool stored;
    } cases[] = {
        {"interrupted", true, KeychainStatus::notAvailable, false},
        {"held on past the worker", false, KeychainStatus::success, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HoldingKeychain keychain(c.honoursInterrupt);
        const KeychainItemQuery held{std::nullopt, QStringLiteral("held")};
        const KeychainItemQuery queued{std::nullopt, QStringLiteral("queued")};
        QFuture<QList<KeychainStatus>> first;
        QFuture<KeychainStatus> second;
        {
            KeychainWorker worker(keychain, std::chrono::milliseconds(50));
            QSignalSpy unavailable(&worker, &KeychainWorker::unavailable);
            // The held add, then a read that must not reach the keychain once the worker gave up.
            first = worker.run([held](Keychain &k) {
                return QList<KeychainStatus>{k.add(held, "1"), k.read(held).status};
            });
            second = worker.run([queued](Keychain &k) { return k.add(queued, "2"); });
            ASSERT_TRUE(keychain.waitUntilHolding());
            QCoreApplication::processEvents();
            EXPECT_EQ(unavailable.size(), 0);
        }
        EXPECT_EQ(keychain.interrupts(), 1);
        ASSERT_TRUE(second.isFinished());
        EXPECT_EQ(second.result(), KeychainStatus::notAvailable);
        if (!c.honoursInterrupt) {
            EXPECT_EQ(keychain.holding(), 1);
            EXPECT_FALSE(first.isFinished());
            keychain.release();
        }
        const QList<KeychainStatus> answered = runSync(awaited(first));
        EXPECT_EQ(answered, (QList<KeychainStatus>{c.heldAnswer, KeychainStatus::notAvailable}));
        EXPECT_EQ(keychain.calls(), c.stored ? QStringList{QStringLiteral("add held")} : QStringList());
        EXPECT_EQ(keychain.valueOf(queued), std::nullopt);
        // Nothing is left for the worker's owner, which is gone.
        QCoreApplication::processEvents();
    }
}

} // namespace
