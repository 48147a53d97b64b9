/*
 * Exercises AuthTokenStore over the three places a token can be in: the secure storage, a memory
 * slot shared by the whole process, and a clear-text defaults entry. Some tests run it straight
 * over a MemoryKeychain, whose call log and injected failures show what a save, a clear or the
 * start migration does. Others put a BackgroundTokenStorage and a KeychainWorker in between;
 * keychain work then happens on another thread, and a test has to drain the worker before it looks
 * at the item.
 */
#include "account/AccountServices.h"
#include "account/AuthTokenStore.h"
#include "account/BackgroundTokenStorage.h"
#include "account/KeychainTokenStorage.h"
#include "account/PersistentDeviceUUID.h"
#include "platform/async/ManualClock.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/keychain/KeychainWorker.h"
#include "platform/keychain/MemoryKeychain.h"

#include "QStringPrinter.h"
#include "RunSync.h"

#include <QCoroFuture>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The stores under test and the assertions address the same item through this query. Its service
// is dereferenced below, so it has to be set.
const KeychainItemQuery tokenItem{QStringLiteral("Corvane-Quillary.auth-token"),
                                  QStringLiteral("auth_token")};
// Same text as the keychain account above but a different place: this one names the clear-text
// entry in the defaults.
const QString clearKey = QStringLiteral("auth_token");

class TokenStoreTest : public ::testing::Test {
protected:
    // The slot outlives every store, so a token left by another test would turn up in this one's
    // reads; hence the reset on both sides.
    TokenStoreTest() { AuthTokenStore::resetMemorySlot(); }
    ~TokenStoreTest() override { AuthTokenStore::resetMemorySlot(); }

    QStringList calls() const { return keychain.calls(); }
    // Looks at the item without adding a read to the call log: ReadOnceThenWritesBehindInOrder
    // calls this before it counts exactly three reads.
    std::optional<QString> itemValue() const {
        const std::optional<QByteArray> value = keychain.valueOf(tokenItem);
        return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
    }

    MemoryDefaults defaults;
    MemoryKeychain keychain;
    // Declared after the defaults and the keychain it works on, so that it is built after them and
    // destroyed before them.
    AuthTokenStore store{
        defaults, std::make_shared<KeychainTokenStorage>(keychain, *tokenItem.service, tokenItem.account)};
};

TEST_F(TokenStoreTest, ReadsKeychainThenMemoryThenClearText) {
    defaults.set(clearKey, QStringLiteral("from-defaults"));
    EXPECT_EQ(store.token(), QStringLiteral("from-defaults"));
    // A store without secure storage saves into the shared slot, which `store` then finds. The
    // save also removes the clear-text entry, so the next line has to set it again.
    AuthTokenStore(defaults, nullptr).saveToken(QStringLiteral("in-memory"));
    defaults.set(clearKey, QStringLiteral("from-defaults"));
    EXPECT_EQ(store.token(), QStringLiteral("in-memory"));
    keychain.put(tokenItem, "from-keychain");
    // This empties all three places too. Each is filled again below, so the last read has a choice
    // of three and must take the keychain's.
    store.clearToken(); // forget the last read
    keychain.put(tokenItem, "from-keychain");
    AuthTokenStore(defaults, nullptr).saveToken(QStringLiteral("in-memory"));
    defaults.set(clearKey, QStringLiteral("from-defaults"));
    EXPECT_EQ(store.token(), QStringLiteral("from-keychain"));
}

// Each way a save can go: which keychain calls it makes, where the token ends up.
struct SaveCase {
    const char *name;
    bool itemExists;
    // Left empty, the keychain acts normally. An update then fails only for want of an item, which
    // sends the save on to an add.
    std::optional<KeychainStatus> updateFailure;
    std::optional<KeychainStatus> addFailure;
    // Bytes a read returns in place of the stored ones, to make the read-back after a save
    // disagree with what was written.
    std::optional<QByteArray> readOverride;
    QStringList expectedCalls;
    bool inKeychain; // else: memory slot, item gone
};

void PrintTo(const SaveCase &c, std::ostream *out) {
    *out << c.name;
}

class TokenSaveTest : public TokenStoreTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(TokenSaveTest, SavesIntoKeychainOrMemoryButNeverInClear) {
    const SaveCase &c = GetParam();
    if (c.itemExists) {
        keychain.put(tokenItem, "old");
    }
    keychain.updateFailure = c.updateFailure;
    keychain.addFailure = c.addFailure;
    keychain.readOverride = c.readOverride;
    defaults.set(clearKey, QStringLiteral("new-token")); // even a clear copy of this very token goes

    store.saveToken(QStringLiteral("new-token"));

    // Compared before store.token() below, which may add a read of its own to the log.
    EXPECT_EQ(calls(), c.expectedCalls);
    EXPECT_FALSE(defaults.contains(clearKey));
    if (c.inKeychain) {
        EXPECT_EQ(itemValue(), QStringLiteral("new-token"));
        EXPECT_EQ(AuthTokenStore::memorySlot(), std::nullopt);
    } else {
        // A failed save also removes the item; otherwise "old" would remain in the keychain and
        // win over the newer token in memory at the next read.
        EXPECT_EQ(itemValue(), std::nullopt);
        EXPECT_EQ(AuthTokenStore::memorySlot(), QStringLiteral("new-token"));
    }
    // The override would affect this read as well. Without it, the token has to come back from
    // wherever the save left it.
    keychain.readOverride.reset();
    EXPECT_EQ(store.token(), QStringLiteral("new-token"));
}

// These match the entries of the keychain's call log: the operation, then the account.
const QString u = QStringLiteral("update auth_token"), a = QStringLiteral("add auth_token"),
              r = QStringLiteral("read auth_token"), d = QStringLiteral("remove auth_token");

// Only a missing item leads from update to add; a refused update goes straight to remove. In
// ReadBackDiffers the update succeeds, the read returns "other" instead of "new-token", and the
// item is removed, giving u, r, d. The bytes ff fe are not valid UTF-8, so that read-back cannot
// match any token.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TokenSaveTest,
    ::testing::Values(
        SaveCase{"UpdateAccepted", true, {}, {}, {}, {u, r}, true},
        SaveCase{"NotFoundThenAdded", false, {}, {}, {}, {u, a, r}, true},
        SaveCase{"UpdateRefusedNoAddTried", true, KeychainStatus::notAvailable, {}, {}, {u, d}, false},
        SaveCase{"AddRefused", false, {}, KeychainStatus::failed, {}, {u, a, d}, false},
        SaveCase{"ReadBackDiffers", true, {}, {}, QByteArray("other"), {u, r, d}, false},
        SaveCase{"ReadBackNotUtf8", false, {}, {}, QByteArray("\xff\xfe"), {u, a, r, d}, false}),
    [](const ::testing::TestParamInfo<SaveCase> &param) { return std::string(param.param.name); });

TEST_F(TokenStoreTest, WithoutSecureStorageTheTokenLivesInMemoryOnly) {
    AuthTokenStore plain(defaults, nullptr);
    plain.saveToken(QStringLiteral("t"));
    EXPECT_EQ(plain.token(), QStringLiteral("t"));
    EXPECT_FALSE(defaults.contains(clearKey));
    // The slot is shared by every token store of the process.
    EXPECT_EQ(store.token(), QStringLiteral("t"));
    // For a MemoryDefaults, forDefaults attaches no keychain, so such a store has only the slot
    // and the defaults to work with.
    EXPECT_FALSE(AuthTokenStore::forDefaults(defaults).hasSecureStorage());
}

TEST_F(TokenStoreTest, ClearRemovesEveryCopy) {
    keychain.put(tokenItem, "kc");
    AuthTokenStore(defaults, nullptr).saveToken(QStringLiteral("slot"));
    defaults.set(clearKey, QStringLiteral("clear"));

    // A single call on the store with the keychain also empties the slot that another store had
    // filled.
    store.clearToken();

    EXPECT_EQ(itemValue(), std::nullopt);
    EXPECT_EQ(AuthTokenStore::memorySlot(), std::nullopt);
    EXPECT_FALSE(defaults.contains(clearKey));
    EXPECT_EQ(store.token(), std::nullopt);
}

TEST_F(TokenStoreTest, KeepsTheLastReadUntilItsOwnWriteOrDelete) {
    keychain.put(tokenItem, "a");
    EXPECT_EQ(store.token(), QStringLiteral("a"));
    EXPECT_EQ(store.token(), QStringLiteral("a"));
    // Two calls of token() but one keychain read: the second is answered from the value kept by
    // the first.
    EXPECT_EQ(calls(), QStringList{r});

    store.saveToken(QStringLiteral("b"));
    // Drops the calls made by the save itself, so that the log shows only what the next token()
    // does.
    keychain.clearCalls();
    EXPECT_EQ(store.token(), QStringLiteral("b"));
    EXPECT_TRUE(calls().isEmpty()); // the read-back of the save is kept

    store.clearToken();
    // This put goes past the store. It is noticed only because clearToken dropped the kept "b";
    // without that, token() would still answer "b".
    keychain.put(tokenItem, "c");
    EXPECT_EQ(store.token(), QStringLiteral("c"));

    keychain.readFailure = KeychainStatus::notAvailable; // an unreachable keychain is asked again next time
    store.clearToken();
    EXPECT_EQ(store.token(), std::nullopt);
    keychain.readFailure.reset();
    keychain.put(tokenItem, "d");
    EXPECT_EQ(store.token(), QStringLiteral("d"));
}

struct MigrationCase {
    const char *name;
    // Stands for the "auth_token_keychain_installed" entry. When it is missing, the defaults are
    // fresh and an item already in the keychain is a leftover that the migration deletes.
    bool installedFlag;
    std::optional<QByteArray> leftoverItem;
    std::optional<QString> clearToken;
    std::optional<KeychainStatus> updateFailure;
    // At most one of the two expectations is set in a case: the token ends up in the keychain or
    // in the slot, not in both.
    std::optional<QString> expectedItem;
    std::optional<QString> expectedSlot;
};

void PrintTo(const MigrationCase &c, std::ostream *out) {
    *out << c.name;
}

class TokenMigrationTest : public TokenStoreTest, public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(TokenMigrationTest, MovesTheClearTokenIntoSecureStorage) {
    const MigrationCase &c = GetParam();
    if (c.installedFlag) {
        defaults.set(QStringLiteral("auth_token_keychain_installed"), true);
    }
    if (c.leftoverItem) {
        keychain.put(tokenItem, *c.leftoverItem);
    }
    if (c.clearToken) {
        defaults.set(clearKey, *c.clearToken);
    }
    keychain.updateFailure = c.updateFailure;

    store.runStartMigration();

    EXPECT_EQ(itemValue(), c.expectedItem);
    EXPECT_EQ(AuthTokenStore::memorySlot(), c.expectedSlot);
    EXPECT_FALSE(defaults.contains(clearKey));
    // Set in every case, even when the keychain refused the token, so the next start no longer
    // takes the item for a leftover.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("auth_token_keychain_installed")));
    EXPECT_EQ(store.token(), c.expectedItem ? c.expectedItem : c.expectedSlot);
}

// With the flag missing, "stale" is deleted and no token remains; with it set, "kept" stays. A
// clear-text "legacy" replaces an existing "old". When the update is refused, "legacy" goes to the
// slot and the item stays absent, as in UpdateRefusedNoAddTried.
INSTANTIATE_TEST_SUITE_P(
    Launches, TokenMigrationTest,
    ::testing::Values(
        MigrationCase{"LeftoverItemDeletedOnFreshDomain", false, QByteArray("stale"), {}, {}, {}, {}},
        MigrationCase{"ItemKeptOnceInstalled", true, QByteArray("kept"), {}, {}, QStringLiteral("kept"), {}},
        MigrationCase{
            "ClearTokenMovedIn", false, {}, QStringLiteral("legacy"), {}, QStringLiteral("legacy"), {}},
        MigrationCase{"ClearTokenReplacesItem",
                      true,
                      QByteArray("old"),
                      QStringLiteral("legacy"),
                      {},
                      QStringLiteral("legacy"),
                      {}},
        MigrationCase{"RefusedKeychainKeepsItInMemoryNotInClear",
                      true,
                      {},
                      QStringLiteral("legacy"),
                      KeychainStatus::notAvailable,
                      {},
                      QStringLiteral("legacy")}),
    [](const ::testing::TestParamInfo<MigrationCase> &param) { return std::string(param.param.name); });

TEST_F(TokenStoreTest, MigrationWithoutSecureStorageLeavesTheDefaultsAlone) {
    defaults.set(clearKey, QStringLiteral("legacy"));
    AuthTokenStore(defaults, nullptr).runStartMigration();
    // Neither was the token removed nor the installed flag added, so a later start that has a
    // keychain can still move the token in.
    EXPECT_EQ(defaults.keys(), QStringList{clearKey});
}

// A keychain whose calls wait until the test lets them go (as a keyring
// prompt waits for the user), recording the thread of each.
class WaitingKeychain : public MemoryKeychain {
public:
    // Only read and remove wait at the gate; add and update go straight to MemoryKeychain.
    KeychainReadResult read(const KeychainItemQuery &query) override {
        wait();
        return MemoryKeychain::read(query);
    }
    KeychainStatus remove(const KeychainItemQuery &query) override {
        wait();
        return MemoryKeychain::remove(query);
    }
    // Starts with no permits, and each waiting call uses up one. The tests release 100 at once,
    // far more than the calls that follow, so nothing waits after that.
    QSemaphore gate;
    std::atomic<int> onCallersThread{0};

private:
    void wait() {
        // The application object lives in the test's thread. A call arriving there is the mistake
        // being looked for, so it is counted and let through instead of freezing the test.
        if (QThread::currentThread() == qApp->thread()) {
            ++onCallersThread;
            return; // never block the test's own thread
        }
        // The result is ignored: after 30 seconds the call goes ahead without a permit, so a
        // missed release slows the test down but does not hang it.
        gate.tryAcquire(1, 30000);
    }
};

// Queues an empty job and waits for it. The worker runs its jobs in order, so everything queued
// earlier has finished by then. The worker must stay alive until this completes.
QCoro::Task<void> drained(KeychainWorker &worker) {
    QFuture<void> done = worker.run([](Keychain &) {});
    co_await done;
}

// Adds a second store that reaches the same keychain through the worker; the inherited `store`
// still calls it directly. The members are destroyed from the last up, so the worker goes after
// its users and before the base's keychain.
class BackgroundTokenTest : public TokenStoreTest {
protected:
    KeychainWorker worker{keychain};
    std::shared_ptr<BackgroundTokenStorage> secure =
        std::make_shared<BackgroundTokenStorage>(worker, *tokenItem.service, tokenItem.account);
    AuthTokenStore background{defaults, secure};
};

// While the keyring holds its calls (a prompt waiting for the user) the
// caller's thread goes on: the start migration, the read, saves and reads
// of the token never wait for it.
TEST(BackgroundTokenStorageTest, TheCallersThreadNeverWaitsForTheKeyring) {
    // There is no fixture here to empty the shared slot.
    AuthTokenStore::resetMemorySlot();
    WaitingKeychain keychain;
    keychain.put(tokenItem, "stored");
    MemoryDefaults defaults;
    auto worker = std::make_unique<KeychainWorker>(keychain);
    auto secure = std::make_shared<BackgroundTokenStorage>(*worker, *tokenItem.service, tokenItem.account);
    AuthTokenStore store(defaults, secure);
    // Without this flag the migration would delete "stored" as a leftover from an earlier
    // installation.
    defaults.set(QStringLiteral("auth_token_keychain_installed"), true);
    store.runStartMigration();
    secure->startLoading();

    EXPECT_EQ(store.token(), std::nullopt); // not read yet
    // The timer fires only if this thread's event loop turns, which shows that the loop is free
    // while the keychain read is still held at the gate.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(waitUntil([&] { return ticked; }));

    keychain.gate.release(100);
    runSync(secure->load());
    EXPECT_EQ(store.token(), QStringLiteral("stored"));
    store.saveToken(QStringLiteral("new"));
    EXPECT_EQ(store.token(), QStringLiteral("new"));
    runSync(drained(*worker));
    // Read after the drain, so that the calls caused by the save are counted too.
    EXPECT_EQ(keychain.onCallersThread.load(), 0);
    EXPECT_EQ(keychain.valueOf(tokenItem), QByteArray("new"));
    worker.reset();
}

TEST_F(BackgroundTokenTest, ReadOnceThenWritesBehindInOrder) {
    keychain.put(tokenItem, "earlier");
    secure->startLoading();
    runSync(secure->load());
    for (int request = 0; request < 3; ++request) {
        EXPECT_EQ(background.token(), QStringLiteral("earlier"));
    }
    // Nothing is awaited between these writes, so token() has to answer from memory while they are
    // still queued. Only if the worker keeps their order does "b" end up as the item.
    background.saveToken(QStringLiteral("a"));
    background.clearToken();
    EXPECT_EQ(background.token(), std::nullopt);
    background.saveToken(QStringLiteral("b"));
    EXPECT_EQ(background.token(), QStringLiteral("b"));
    runSync(drained(worker));

    EXPECT_EQ(itemValue(), QStringLiteral("b"));
    EXPECT_EQ(calls().count(r), 3); // the one read, and the read-back of each save
    EXPECT_TRUE(background.tokenSurvivesRestart());
    EXPECT_FALSE(defaults.contains(clearKey));
}

// A refused keyring is asked once; the token then lasts for this run only,
// never in clear text, and nothing is left behind in the keychain.
TEST_F(BackgroundTokenTest, RefusedKeyringKeepsTheTokenForThisRunOnly) {
    // The installed flag is missing, so the migration's delete of a possible leftover is the first
    // call the keychain gets, and it is refused.
    keychain.removeFailure = KeychainStatus::notAvailable;
    background.runStartMigration();
    secure->startLoading();
    runSync(secure->load());
    background.saveToken(QStringLiteral("guest"));
    background.saveToken(QStringLiteral("user"));
    runSync(drained(worker));

    // After that one refusal the load and both saves reach the keychain no more, so the log holds
    // the single remove.
    EXPECT_EQ(calls(), QStringList{d});
    EXPECT_EQ(background.token(), QStringLiteral("user"));
    EXPECT_FALSE(background.tokenSurvivesRestart());
    EXPECT_FALSE(defaults.contains(clearKey));
    EXPECT_TRUE(keychain.items().isEmpty());
}

TEST_F(BackgroundTokenTest, AWriteThatIsNotKeptIsUndoneAndReported) {
    secure->startLoading();
    runSync(secure->load());
    // Set after the load, so that only the read-back of the save sees "other". The mismatch makes
    // the storage remove what it wrote, while the token stays usable in this run.
    keychain.readOverride = QByteArray("other");
    background.saveToken(QStringLiteral("t"));
    runSync(drained(worker));
    EXPECT_EQ(itemValue(), std::nullopt);
    EXPECT_EQ(background.token(), QStringLiteral("t"));
    EXPECT_FALSE(background.tokenSurvivesRestart());
}

// An unlock prompt nobody answers holds the keyring's first call for good:
// the start waits for it no longer than keyringPatience and goes on as
// without a keyring (the device UUID of the defaults copy, no token, sign-in
// for this run only). A token the keyring answers with later is still taken.
TEST(KeyringPatienceTest, TheStartGoesOnWithoutAnUnansweredKeyringAndTakesItsTokenLater) {
    using namespace std::chrono_literals;
    AuthTokenStore::resetMemorySlot();
    WaitingKeychain keychain;
    keychain.put(tokenItem, "stored");
    MemoryDefaults defaults;
    defaults.set(AuthTokenStore::keychainInstalledKey, true);
    defaults.set(PersistentDeviceUUID::defaultsKey, QStringLiteral("UUID-COPY"));
    // Time moves only through advance(), so the limit is reached without any real waiting.
    ManualClock clock;
    auto worker = std::make_unique<KeychainWorker>(keychain);
    auto secure = std::make_shared<BackgroundTokenStorage>(*worker, *tokenItem.service, tokenItem.account);
    AuthTokenStore store(defaults, secure);
    PersistentDeviceUUID device(*worker, defaults);
    secure->startLoading();
    device.startLoading();

    // Keeps the task running while the test moves the clock and checks whether it is done.
    Started<bool> loading(
        AccountServices::loadWithin(*secure, device, AccountServices::keyringPatience, clock));
    // One millisecond short of the limit. Processing events gives a task that ended too early the
    // chance to show it; the last millisecond then has to end it with false.
    clock.advance(AccountServices::keyringPatience - 1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(loading.done());
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return loading.done(); }));
    EXPECT_FALSE(loading.result()) << "the limit came first";
    EXPECT_EQ(store.token(), std::nullopt);
    EXPECT_FALSE(store.tokenSurvivesRestart()) << "the keyring notice shows";
    EXPECT_EQ(device.persistentDeviceUUID(), QStringLiteral("UUID-COPY"));

    // The prompt is answered: the stored token is this run's from then on.
    keychain.gate.release(100);
    // The late answer arrives through the load already under way: nobody calls load again, and the
    // same store starts to return the token.
    EXPECT_TRUE(waitUntil([&] { return store.token() == QStringLiteral("stored"); }));
    EXPECT_TRUE(store.tokenSurvivesRestart());
    // The id already given out in this run stays the same after the keyring has answered.
    EXPECT_EQ(device.persistentDeviceUUID(), QStringLiteral("UUID-COPY"));

    // A keyring that answers in time is simply read.
    Started<bool> again(
        AccountServices::loadWithin(*secure, device, AccountServices::keyringPatience, clock));
    ASSERT_TRUE(waitUntil([&] { return again.done(); }));
    EXPECT_TRUE(again.result());
    // When the load wins, the sleep that stood for the limit must be cancelled, not left pending
    // on the clock.
    EXPECT_EQ(clock.pendingSleeps(), 0);
    runSync(drained(*worker));
    worker.reset();
    // Empties the shared slot for whatever test runs next in this process.
    AuthTokenStore::resetMemorySlot();
}

TEST(TokenStoreHost, ComparesTheStoredHostExactly) {
    const QString builtIn = AuthTokenStore::defaultServerHost();
    ASSERT_FALSE(builtIn.isEmpty());
    MemoryDefaults defaults;
    // No stored host counts as the built-in one, so empty defaults do not differ from it but do
    // differ from any other host.
    EXPECT_FALSE(AuthTokenStore::storedHostDiffers(defaults, builtIn));
    EXPECT_TRUE(AuthTokenStore::storedHostDiffers(defaults, QStringLiteral("other.example")));
    defaults.set(QStringLiteral("data_server_host"), QStringLiteral("api.example.test"));
    EXPECT_FALSE(AuthTokenStore::storedHostDiffers(defaults, QStringLiteral("api.example.test")));
    // The comparison is case-sensitive, although host names in general are not: "API" and "api"
    // count as different servers.
    EXPECT_TRUE(AuthTokenStore::storedHostDiffers(defaults, QStringLiteral("API.example.test")));
    EXPECT_TRUE(AuthTokenStore::storedHostDiffers(defaults, builtIn));

    // Holds only if CORVANE_API_BASE_URL is not set when the test starts.
    EXPECT_EQ(AuthTokenStore::currentServerHost(), builtIn);
    // Only the host is taken from the address; the scheme and the path "/api/v1" are dropped.
    qputenv("CORVANE_API_BASE_URL", "https://api.example.test/api/v1");
    EXPECT_EQ(AuthTokenStore::currentServerHost(), QStringLiteral("api.example.test"));
    // The environment belongs to the whole process, so a value left here would change the server
    // host for later tests.
    qunsetenv("CORVANE_API_BASE_URL");
}

TEST_F(TokenStoreTest, SessionWipeRemovesTheNineteenKeysInOrder) {
    MemoryDefaults other;
    // Comes before the keys are filled in, because a save removes the clear-text token entry and
    // could take away one of the keys about to be checked.
    AuthTokenStore(other, nullptr).saveToken(QStringLiteral("slot"));
    for (const QString &key : AuthTokenStore::sessionWipeKeys()) {
        other.set(key, QStringLiteral("v"));
    }
    // Entries that must survive the wipe: data tied to an account, the server host, the installed
    // flag and the device id.
    const QStringList kept = {QStringLiteral("mac.account.4.last_sync_date"),
                              QStringLiteral("data_server_host"),
                              QStringLiteral("auth_token_keychain_installed"), QStringLiteral("device_uuid")};
    for (const QString &key : kept) {
        other.set(key, QStringLiteral("v"));
    }
    keychain.put(tokenItem, "kc");
    keychain.clearCalls();
    // Attached after the setup, so it records only the changes the wipe makes.
    QSignalSpy removed(&other, &Defaults::changed);

    AuthTokenStore::clearStoredSession(other);

    QStringList order;
    for (const QList<QVariant> &signal : removed) {
        order.append(signal.at(0).toString());
    }
    // Comparing the whole sequence checks the order and also that each key is reported exactly
    // once, with no other key in between.
    EXPECT_EQ(order.join(QLatin1Char(',')), AuthTokenStore::sessionWipeKeys().join(QLatin1Char(',')));
    // Pins the size of the list, so adding or dropping a key has to be a deliberate change here as
    // well.
    EXPECT_EQ(AuthTokenStore::sessionWipeKeys().size(), 19);
    QStringList left = other.keys();
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
    // A defaults store other than the standard one has no secure storage: the item stays.
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(itemValue(), QStringLiteral("kc"));
    EXPECT_EQ(AuthTokenStore::memorySlot(), std::nullopt);
}

} // namespace
