// The Secret Service with its default collection locked and a prompter that
// never comes up (with-secret-service.sh unanswered): a call that unlocks the
// collection waits for a prompt that never shows. The app's end must not wait
// for it.
#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/ModuleKeychain.h"

#include "RunSync.h"

#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

int promptCount() {
    QFile log(qEnvironmentVariable("CORVANE_TEST_PROMPT_LOG"));
    if (!log.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return int(log.readAll().count('\n'));
}

TEST(UnansweredPromptTest, GoingAwayInterruptsTheCallWaitingForThePrompt) {
    ASSERT_EQ(qEnvironmentVariable("CORVANE_TEST_KEYRING"), QStringLiteral("unanswered"))
        << "Run under tests/platform/keychain/with-secret-service.sh unanswered; the keyring state could not "
           "be set up here";
    ASSERT_EQ(promptCount(), 0);
    const QString account = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const KeychainItemQuery token{QStringLiteral("Corvane-Test.auth"), account};
    const KeychainItemQuery device{QStringLiteral("Corvane-Test.device"), account};
    ModuleKeychain keychain;
    QFuture<KeychainStatus> waiting;
    QFuture<KeychainStatus> behind;
    {
        KeychainWorker worker(keychain);
        waiting = worker.run([token](Keychain &k) { return k.add(token, "token"); });
        behind = worker.run([device](Keychain &k) { return k.add(device, "uuid"); });
        // The unlock prompt was asked for and is pending.
        ASSERT_TRUE(waitUntil([] { return promptCount() == 1; }));
        EXPECT_FALSE(waiting.isFinished());
    }
    // The worker's end came back although the prompt is still pending. The
    // write behind the held one reports its failure at once; the held one
    // reports it if libsecret ever lets go of it (here it keeps it: an
    // interrupted prompt does not come back), on the thread it was left with.
    ASSERT_TRUE(behind.isFinished());
    EXPECT_EQ(behind.result(), KeychainStatus::notAvailable);
    if (waiting.isFinished()) {
        EXPECT_EQ(waiting.result(), KeychainStatus::notAvailable);
    }
    EXPECT_EQ(promptCount(), 1);
}

} // namespace
