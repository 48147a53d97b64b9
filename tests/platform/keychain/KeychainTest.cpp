/*
 * Runs the same item rules against two keychain backends, then checks the scripted failures of the
 * in-memory one alone. Each test gets a new keychain from its parameter's factory and a random
 * account name, which matters for the Secret Service, where items outlive the object that stored
 * them. The tests remove what they add, and the absence of the item before and after is part of
 * what they check.
 */
#include "platform/keychain/ModuleKeychain.h"
#include "platform/keychain/MemoryKeychain.h"

#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The contract every secure storage keeps, run against the in-memory double and
// the Secret Service as the app reaches it, through the keychain module (under
// a private, unlocked keyring, see with-secret-service.sh; the other keyring
// states are tried by the account's keyring tests).
struct Backend {
    const char *name;
    // A factory and not an instance, because parameters are built when the tests are registered.
    // SetUp calls it only after the environment check, so no ModuleKeychain is made by these tests
    // without the unlocked test keyring.
    std::function<std::unique_ptr<Keychain>()> make;
    bool needsSecretService;
};

void PrintTo(const Backend &backend, std::ostream *out) {
    *out << backend.name;
}

class KeychainContractTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam().needsSecretService &&
            qEnvironmentVariable("CORVANE_TEST_KEYRING") != QStringLiteral("unlocked")) {
            // A missing keyring fails the test instead of skipping it. The fatal failure leaves
            // SetUp, and GoogleTest then does not run the test body, which would otherwise use a
            // null keychain.
            GTEST_FAIL() << "No private Secret Service: run under tests/platform/keychain/with-secret-service.sh "
                            "unlocked, with dbus-run-session and gnome-keyring-daemon installed";
        }
        keychain = GetParam().make();
        // Items of one test never meet those of another.
        account = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    std::unique_ptr<Keychain> keychain;
    QString account;
    const QString service = QStringLiteral("Corvane-Test.service");
};

TEST_P(KeychainContractTest, ItemLifecycle) {
    const KeychainItemQuery item{service, account};
    EXPECT_EQ(keychain->read(item).status, KeychainStatus::itemNotFound);
    // Update must not create an item: the add below would answer duplicateItem if it did.
    EXPECT_EQ(keychain->update(item, "v1"), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->remove(item), KeychainStatus::itemNotFound);

    EXPECT_EQ(keychain->add(item, "v1"), KeychainStatus::success);
    // A refused add must leave the stored value alone, so the read that follows still expects v1.
    EXPECT_EQ(keychain->add(item, "v2"), KeychainStatus::duplicateItem);
    KeychainReadResult read = keychain->read(item);
    EXPECT_EQ(read.status, KeychainStatus::success);
    EXPECT_EQ(read.value, QByteArray("v1"));

    // The length is given because the first byte is zero and would end a C string at once: 2
    // bytes, 7 for " token " and 2 more make 11. The 0xff byte is not valid UTF-8, so a backend
    // passing values through text would change them.
    const QByteArray binary("\x00\xff token \xc3\xa9", 11);
    EXPECT_EQ(keychain->update(item, binary), KeychainStatus::success);
    EXPECT_EQ(keychain->read(item).value, binary);

    // Another service under the same account is another item.
    const KeychainItemQuery otherService{QStringLiteral("Corvane-Test.other"), account};
    EXPECT_EQ(keychain->read(otherService).status, KeychainStatus::itemNotFound);

    EXPECT_EQ(keychain->remove(item), KeychainStatus::success);
    EXPECT_EQ(keychain->read(item).status, KeychainStatus::itemNotFound);
}

TEST_P(KeychainContractTest, ItemWithoutServiceIsFoundByAccount) {
    const KeychainItemQuery byAccount{std::nullopt, account};
    EXPECT_EQ(keychain->add(byAccount, "uuid"), KeychainStatus::success);
    EXPECT_EQ(keychain->read(byAccount).value, QByteArray("uuid"));
    // An item stored without a service is not a wildcard: asking for the same account with a
    // service does not find it.
    EXPECT_EQ(keychain->read({service, account}).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain->remove(byAccount), KeychainStatus::success);
    EXPECT_EQ(keychain->read(byAccount).status, KeychainStatus::itemNotFound);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, KeychainContractTest,
    ::testing::Values(Backend{"Memory", [] { return std::make_unique<MemoryKeychain>(); }, false},
                      Backend{"SecretService", [] { return std::make_unique<ModuleKeychain>(); }, true}),
    [](const ::testing::TestParamInfo<Backend> &param) { return std::string(param.param.name); });

// A scripted status is returned in place of the operation, so the value put in beforehand survives
// both the update and the remove. The call log still lists the failed calls, in order, but not put
// or valueOf, which lets a test prepare and inspect items without disturbing it.
TEST(MemoryKeychainTest, ScriptedFailuresChangeNothing) {
    MemoryKeychain keychain;
    const KeychainItemQuery item{QStringLiteral("s"), QStringLiteral("a")};
    keychain.put(item, "v");
    keychain.updateFailure = KeychainStatus::notAvailable;
    keychain.removeFailure = KeychainStatus::failed;
    EXPECT_EQ(keychain.update(item, "w"), KeychainStatus::notAvailable);
    EXPECT_EQ(keychain.remove(item), KeychainStatus::failed);
    EXPECT_EQ(keychain.valueOf(item), QByteArray("v"));
    // The override replaces what read answers even though an item is stored under the same query.
    keychain.readOverride = QByteArray("other");
    EXPECT_EQ(keychain.read(item).value, QByteArray("other"));
    EXPECT_EQ(keychain.calls(), (QStringList{QStringLiteral("update a"), QStringLiteral("remove a"),
                                             QStringLiteral("read a")}));
}

} // namespace
