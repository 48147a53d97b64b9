// The app's keychain in a program that has no keychain module (neither linked
// nor next to it), as an installation missing corvane-keychain.so: it answers
// as a computer without a Secret Service does, so the app keeps the sign-in
// for this run and says so, instead of failing.
#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/ModuleKeychain.h"

#include "RunSync.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(ModuleKeychainTest, WithoutTheModuleEveryCallAnswersNotAvailable) {
    ModuleKeychain keychain;
    const KeychainItemQuery item{QStringLiteral("Corvane-Test.service"), QStringLiteral("a")};
    EXPECT_EQ(keychain.read(item).status, KeychainStatus::notAvailable);
    EXPECT_EQ(keychain.add(item, "v"), KeychainStatus::notAvailable);
    EXPECT_EQ(keychain.update(item, "w"), KeychainStatus::notAvailable);
    EXPECT_EQ(keychain.remove(item), KeychainStatus::notAvailable);
    keychain.interrupt();

    KeychainWorker worker(keychain);
    QSignalSpy unavailable(&worker, &KeychainWorker::unavailable);
    QFuture<KeychainReadResult> reading = worker.run([item](Keychain &k) { return k.read(item); });
    ASSERT_TRUE(waitUntil([&] { return reading.isFinished(); }));
    EXPECT_EQ(reading.result().status, KeychainStatus::notAvailable);
    EXPECT_TRUE(worker.isUnavailable());
    EXPECT_TRUE(waitUntil([&] { return unavailable.size() == 1; }));
}

} // namespace
