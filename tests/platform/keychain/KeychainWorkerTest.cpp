#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/MemoryKeychain.h"

#include "RunSync.h"

#include <QCoroFuture>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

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

template <typename T>
QCoro::Task<T> awaited(QFuture<T> future) {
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

} // namespace
