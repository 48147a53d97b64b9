// One start of the app's secure storage against a real GNOME Keyring in the
// state that with-secret-service.sh was asked for (unlocked, locked, missing
// default collection, or no Secret Service at all). Its stand-in prompter
// refuses every prompt, as a user cancelling it would, and counts them.
#include "account/AuthTokenStore.h"
#include "account/BackgroundTokenStorage.h"
#include "account/PersistentDeviceUUID.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/ModuleKeychain.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QCoroFuture>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

struct KeyringState {
    QString name;
    // What the adapter answers in this state for an item that is not there.
    KeychainStatus read;
    KeychainStatus add;
    // Whether a start keeps its secrets for the next run, and how often it asks.
    bool persists;
    int prompts;
};

const KeyringState states[] = {
    {QStringLiteral("unlocked"), KeychainStatus::itemNotFound, KeychainStatus::success, true, 0},
    {QStringLiteral("locked"), KeychainStatus::notAvailable, KeychainStatus::notAvailable, false, 1},
    {QStringLiteral("missing"), KeychainStatus::itemNotFound, KeychainStatus::notAvailable, false, 1},
    {QStringLiteral("none"), KeychainStatus::notAvailable, KeychainStatus::notAvailable, false, 0},
};

int promptCount() {
    QFile log(qEnvironmentVariable("CORVANE_TEST_PROMPT_LOG"));
    if (!log.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return int(log.readAll().count('\n'));
}

QCoro::Task<void> drained(KeychainWorker &worker) {
    QFuture<void> done = worker.run([](Keychain &) {});
    co_await done;
}

class KeyringStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        AuthTokenStore::resetMemorySlot();
        const QString mode = qEnvironmentVariable("CORVANE_TEST_KEYRING");
        for (const KeyringState &candidate : states) {
            if (candidate.name == mode) {
                state = &candidate;
            }
        }
        ASSERT_NE(state, nullptr) << "Run under tests/platform/keychain/with-secret-service.sh <state>; the "
                                     "keyring state could not be set up here";
        ASSERT_GE(promptCount(), 0) << "No prompt log";
        // Items of one test never meet those of another.
        suffix = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override { AuthTokenStore::resetMemorySlot(); }

    const KeyringState *state = nullptr;
    QString suffix;
};

TEST_F(KeyringStartTest, AdapterAnswersForTheState) {
    ModuleKeychain keychain;
    const KeychainItemQuery item{QStringLiteral("Corvane-Test.service"), QStringLiteral("a-") + suffix};
    EXPECT_EQ(keychain.read(item).status, state->read);
    EXPECT_EQ(keychain.add(item, "v"), state->add);
}

// The token and the device UUID are each asked for once; a refused keyring is
// asked once in all, and sign-in then lasts for this run; the caller's thread
// never waits for the keyring.
TEST_F(KeyringStartTest, OneStartAsksAtMostOnceAndKeepsWorking) {
    const QString service = QStringLiteral("Corvane-Test.auth-") + suffix;
    const int promptsBefore = promptCount();
    ModuleKeychain keychain;
    QString uuid;
    {
        KeychainWorker worker(keychain);
        QSignalSpy unavailable(&worker, &KeychainWorker::unavailable);
        MemoryDefaults defaults;
        auto secure = std::make_shared<BackgroundTokenStorage>(worker, service, QStringLiteral("auth_token"));
        AuthTokenStore tokens(defaults, secure);
        PersistentDeviceUUID device(worker, defaults);
        tokens.runStartMigration();
        secure->startLoading();
        device.startLoading();
        runSync(secure->load());
        runSync(device.load());
        EXPECT_EQ(tokens.token(), std::nullopt);
        uuid = device.persistentDeviceUUID();

        // Registration, then sign-in: every request reads the token.
        tokens.saveToken(QStringLiteral("guest-token"));
        for (int request = 0; request < 5; ++request) {
            EXPECT_EQ(tokens.token(), QStringLiteral("guest-token"));
            EXPECT_EQ(device.persistentDeviceUUID(), uuid);
        }
        tokens.saveToken(QStringLiteral("user-token"));
        EXPECT_EQ(tokens.token(), QStringLiteral("user-token"));
        runSync(drained(worker));

        EXPECT_EQ(tokens.token(), QStringLiteral("user-token"));
        EXPECT_EQ(tokens.tokenSurvivesRestart(), state->persists);
        EXPECT_EQ(worker.isUnavailable(), !state->persists);
        EXPECT_TRUE(waitUntil([&] { return unavailable.size() == (state->persists ? 0 : 1); }));
        EXPECT_EQ(defaults.string(PersistentDeviceUUID::defaultsKey), uuid);
        EXPECT_FALSE(defaults.contains(AuthTokenStore::clearTokenKey));
    }
    EXPECT_EQ(promptCount() - promptsBefore, state->prompts);

    // The next run finds the token and the UUID only where the keyring kept them.
    KeychainWorker worker(keychain);
    MemoryDefaults freshDefaults;
    freshDefaults.set(AuthTokenStore::keychainInstalledKey, true);
    auto secure = std::make_shared<BackgroundTokenStorage>(worker, service, QStringLiteral("auth_token"));
    runSync(secure->load());
    PersistentDeviceUUID device(worker, freshDefaults);
    runSync(device.load());
    if (state->persists) {
        EXPECT_EQ(secure->readToken(), QStringLiteral("user-token"));
        EXPECT_EQ(device.persistentDeviceUUID(), uuid);
    } else {
        EXPECT_EQ(secure->readToken(), std::nullopt);
        EXPECT_NE(device.persistentDeviceUUID(), uuid);
    }
}

} // namespace
