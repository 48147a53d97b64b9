/*
 * Checks the account storage functions against a temporary directory, in-memory defaults and a
 * file manager that can be told to fail. A test lays out folders and keys, calls a function with
 * the fixture's root, defaults and files, then reads disk and defaults back. The tests cover
 * opening an account's library, purging accounts queued under pendingRemovalKey, and setting
 * accounts aside when the server host changes. These meet in the queue: a host change only queues
 * the accounts it does not keep, and a later removePendingAccounts deletes them. The token's
 * memory slot is static state outside the fixture's members, so it is reset around each test.
 */
#include "account/AccountStorage.h"
#include "account/AuthTokenStore.h"
#include "account/LocalAccountFileManager.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/store/StoreContext.h"
#include "platform/store/StoreError.h"

#include "AccountProbe.h"

#include "QStringPrinter.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace AccountStorage;

namespace {

// The real file system, except that removing a chosen path fails.
class FlakyFiles : public LocalAccountFileManager {
public:
    // Matched as whole strings, so a test has to add the same spelling the code under test will
    // pass, for example accountDirectory(5, base()).
    QStringList failing;
    // Filled before the real removal runs, so an entry proves an attempt and not a success. A
    // refused path is not recorded.
    QStringList removed;
    bool removeItem(const QString &path) override {
        if (failing.contains(path)) {
            return false;
        }
        removed.append(path);
        return LocalAccountFileManager::removeItem(path);
    }
};

// Builds the shape the queue is stored in, a QVariantList whose elements hold qint64. It serves
// both to seed pendingRemovalKey and as the expected value, and since lists compare element by
// element, the order given here matters.
QVariantList ids(std::initializer_list<qint64> values) {
    QVariantList list;
    for (const qint64 value : values) {
        list.append(QVariant::fromValue(value));
    }
    return list;
}

class AccountStorageTest : public ::testing::Test {
protected:
    // Cleared before and after: a token left in the static slot by one test would otherwise be
    // visible to the next.
    AccountStorageTest() { AuthTokenStore::resetMemorySlot(); }
    ~AccountStorageTest() override { AuthTokenStore::resetMemorySlot(); }

    QString base() const { return root.path(); }
    QString product(const QString &relative) const { return base() + QStringLiteral("/Corvane/") + relative; }
    void makeFile(const QString &path) const {
        // QFile::open creates no missing parent folders, so they have to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed ASSERT leaves only this helper, not the calling test. The test is marked as
        // failed but carries on without the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The store written here is a one-byte placeholder. It serves checks on existence and moves; a
    // test that opens a library lets openAccountLibrary create the file instead.
    void makeAccount(qint64 id) const {
        makeFile(accountDirectory(id, base()) + QStringLiteral("/Audio/a.m4a"));
        makeFile(accountDirectory(id, base()) + QStringLiteral("/Library.store"));
    }
    // An absent key reads as an invalid QVariant, which is how the purge table expresses an
    // emptied queue.
    QVariant pending() const { return defaults.value(pendingRemovalKey); }

    // Deletes itself with its contents when the fixture goes, so no test sees another one's
    // folders.
    QTemporaryDir root;
    MemoryDefaults defaults;
    FlakyFiles files;
};

TEST_F(AccountStorageTest, AccountFoldersAreNamedByDecimalId) {
    // A pure mapping from id and base to a path: /data does not have to exist, and a negative id
    // keeps its sign.
    EXPECT_EQ(accountDirectory(42, QStringLiteral("/data")), QStringLiteral("/data/Corvane/Accounts/42"));
    EXPECT_EQ(accountDirectory(-4, QStringLiteral("/data")), QStringLiteral("/data/Corvane/Accounts/-4"));
    // Looks at the real application support location, not at the temporary root. The folder is
    // expected to be a directory by the time applicationSupportDirectory has returned.
    EXPECT_EQ(QFileInfo(applicationSupportDirectory() + QStringLiteral("/Corvane")).isDir(), true);
}

TEST_F(AccountStorageTest, OpeningTwiceReusesTheFolderAndStore) {
    const StoreContainer::Schema schema{{&AccountProbe::entityDescriptor}, 1};
    const QSharedPointer<StoreContainer> first = openAccountLibrary(42, schema, base());
    EXPECT_EQ(first->filePath(), accountDirectory(42, base()) + QStringLiteral("/Library.store"));
    {
        // The inner scope ends the writing context before the library is opened again, while the
        // first container stays open.
        StoreContext context(first);
        auto *probe = new AccountProbe;
        probe->setId(QUuid::createUuid());
        probe->setTitle(QStringLiteral("kept"));
        context.insert(probe);
        context.save();
    }
    const QSharedPointer<StoreContainer> second = openAccountLibrary(42, schema, base());
    // Two calls give two containers, so the row found below has to come through the shared store
    // and not from a reused container object.
    EXPECT_NE(first.get(), second.get());
    StoreContext context(second);
    const QList<AccountProbe *> found = context.fetch<AccountProbe>(Store::FetchDescriptor());
    // Asserted, because first() must not be called on an empty list.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first()->title(), QStringLiteral("kept"));
}

TEST_F(AccountStorageTest, TheAccountFolderAndStoreAreTheOwnersOnly) {
    // The mask is process-wide, so it is pinned to make the starting point the same on each
    // machine and put back afterwards. With 022, mkpath creates the folder as 0777 & ~022 = 0755,
    // readable by group and others, and openAccountLibrary has to tighten that to 0700.
    const mode_t previous = ::umask(022);
    const QString folder = accountDirectory(7, base());
    QDir().mkpath(folder); // left readable by an earlier version
    // Opened while the mask is still 022, so the store file too has to get its narrow permissions
    // from the code and not from a strict environment.
    const QSharedPointer<StoreContainer> library =
        openAccountLibrary(7, {{&AccountProbe::entityDescriptor}, 1}, base());
    ::umask(previous);
    // Qt reports the User bits for whoever runs the test, in addition to the Owner bits. They are
    // masked out so that the comparison sees just owner, group and others.
    EXPECT_EQ(QFile::permissions(folder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The file allows reading and writing by the owner and nothing more; an execute bit would fail
    // here.
    EXPECT_EQ(QFile::permissions(library->filePath()) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(AccountStorageTest, FolderThatCannotBeMadeIsAFileSystemError) {
    makeFile(product(QStringLiteral("Accounts"))); // a file where the folder belongs
    try {
        // The path needs Accounts as a directory, but a regular file has that name, so the folder
        // for id 1 cannot be created.
        openAccountLibrary(1, {{&AccountProbe::entityDescriptor}, 1}, base());
        // Reached only when no exception came. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "opened";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::FileSystem);
    }
}

TEST_F(AccountStorageTest, QueueKeepsASortedSet) {
    defaults.set(pendingRemovalKey, ids({3, 9}));
    // 7 lands between 3 and 9, which shows that the id is put in order and not appended.
    queueAccountRemoval(7, defaults);
    EXPECT_EQ(pending(), ids({3, 7, 9}));
    // 9 is queued already, so the list stays as it is instead of holding it twice.
    queueAccountRemoval(9, defaults);
    EXPECT_EQ(pending(), ids({3, 7, 9}));

    // One element that is not an integer spoils the whole list. The valid 3 is not rescued: the
    // queue starts over with just the new id. removePendingAccounts treats such a list differently
    // and leaves it untouched.
    defaults.set(pendingRemovalKey, QVariantList{qint64(3), QStringLiteral("4")});
    queueAccountRemoval(5, defaults);
    EXPECT_EQ(pending(), ids({5}));
}

TEST_F(AccountStorageTest, SigningInAgainTakesTheIdOffTheQueue) {
    defaults.set(pendingRemovalKey, ids({5, 8}));
    dequeueAccountRemoval(8, defaults);
    EXPECT_EQ(pending(), ids({5}));
    // Taking off an id that is not queued is harmless and leaves the rest alone.
    dequeueAccountRemoval(2, defaults);
    EXPECT_EQ(pending(), ids({5}));
    // Removing the last id removes the key itself; no empty list is stored.
    dequeueAccountRemoval(5, defaults);
    EXPECT_FALSE(defaults.contains(pendingRemovalKey));

    // The library of a user who came back survives a later purge while signed out.
    makeAccount(8);
    // Queueing and dequeueing the same id must cancel out. If 8 stayed on the queue, the purge
    // with nobody signed in would delete its library.
    queueAccountRemoval(8, defaults);
    dequeueAccountRemoval(8, defaults);
    EXPECT_TRUE(removePendingAccounts(std::nullopt, base(), defaults, files).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(accountDirectory(8, base())));
}

// The purge of ids 5 and 8, with 5's files and keys in place.
struct PurgeCase {
    // Also becomes the suffix of the generated test name, so it has to be unique and made of
    // letters and digits.
    const char *name;
    // The id passed to the purge as the one to spare; nullopt means that nobody is signed in.
    std::optional<qint64> signedIn;
    bool failFolderOf5;
    // Compared with the returned list including its order.
    QList<qint64> expectedRemoved;
    QVariant expectedPending; // invalid: key removed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PurgeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const PurgeCase &c, std::ostream *out) {
    *out << c.name;
}

class PurgeTest : public AccountStorageTest, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeTest, RemovesEveryPendingAccountButTheSignedInOne) {
    const PurgeCase &c = GetParam();
    makeAccount(5);
    makeAccount(8);
    makeFile(product(QStringLiteral("Dictations/account-5.json")));
    makeFile(product(QStringLiteral("Dictations/account-5.database-migrated")));
    makeFile(product(QStringLiteral("SimulatedDictations/account-5.json")));
    makeFile(product(QStringLiteral("Dictations/account-8.json")));
    defaults.set(QStringLiteral("mac.account.5.last_sync_date"), QStringLiteral("d"));
    defaults.set(QStringLiteral("mac.account.5.initial_sync_complete"), true);
    // 55 begins with the same digit as 5. A match on "mac.account.5" without the closing dot would
    // take this key too, so it has to survive in each case.
    defaults.set(QStringLiteral("mac.account.55.last_sync_date"), QStringLiteral("d"));
    defaults.set(QStringLiteral("mac.account.8.last_sync_date"), QStringLiteral("d"));
    defaults.set(pendingRemovalKey, ids({5, 8}));
    if (c.failFolderOf5) {
        // Only the account folder refuses to go; the dictation files of 5 are other paths and can
        // still be removed.
        files.failing.append(accountDirectory(5, base()));
    }

    EXPECT_EQ(removePendingAccounts(c.signedIn, base(), defaults, files), c.expectedRemoved);
    EXPECT_EQ(pending(), c.expectedPending);

    // The keys of 5 go only when its removal succeeded as a whole. After a failure they stay along
    // with the queue entry, so a later purge can try again.
    const bool fiveGone = c.expectedRemoved.contains(5);
    EXPECT_EQ(defaults.contains(QStringLiteral("mac.account.5.last_sync_date")), !fiveGone);
    EXPECT_EQ(defaults.contains(QStringLiteral("mac.account.5.initial_sync_complete")), !fiveGone);
    EXPECT_TRUE(defaults.contains(QStringLiteral("mac.account.55.last_sync_date")));
    EXPECT_EQ(defaults.contains(QStringLiteral("mac.account.8.last_sync_date")),
              !c.expectedRemoved.contains(8));
    // A failing folder does not stop the other candidates.
    EXPECT_FALSE(QFileInfo::exists(product(QStringLiteral("Dictations/account-5.json"))));
    // 5 is never the signed-in id in the table, so its dictation files go in each case, even where
    // its folder stays.
    EXPECT_FALSE(QFileInfo::exists(product(QStringLiteral("SimulatedDictations/account-5.json"))));
    EXPECT_EQ(QFileInfo::exists(accountDirectory(5, base())), c.failFolderOf5);
    EXPECT_EQ(QFileInfo::exists(accountDirectory(8, base())), !c.expectedRemoved.contains(8));
}

// The cases cross who is signed in with whether the folder of 5 can be removed. The queue starts
// as {5, 8} and ends with whatever was not removed: with 8 signed in and 5 failing, nothing goes
// and {5, 8} stays; with nobody signed in and 5 failing, 8 goes and {5} stays. When both go, the
// key goes too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PurgeTest,
    ::testing::Values(PurgeCase{"SignedInKept", 8, false, {5}, ids({8})},
                      PurgeCase{"FailingRemovalStaysQueued", 8, true, {}, ids({5, 8})},
                      PurgeCase{"SignedOutRemovesAll", std::nullopt, false, {5, 8}, QVariant()},
                      PurgeCase{"FailingOneKeepsOnlyIt", std::nullopt, true, {8}, ids({5})}),
    [](const ::testing::TestParamInfo<PurgeCase> &param) { return std::string(param.param.name); });

TEST_F(AccountStorageTest, PurgeLeavesABadListAlone) {
    // 5 would be valid alone, but the string beside it makes the list unreadable. Deleting is
    // final, so nothing is removed on the strength of such a list.
    const QVariantList bad{qint64(5), QStringLiteral("8")};
    defaults.set(pendingRemovalKey, bad);
    makeAccount(5);
    EXPECT_TRUE(removePendingAccounts(std::nullopt, base(), defaults, files).isEmpty());
    EXPECT_EQ(pending(), bad);
    // Not even an attempt was made; checking the returned list alone would not show that.
    EXPECT_TRUE(files.removed.isEmpty());
}

TEST_F(AccountStorageTest, OnlyADictationFileIsEnough) {
    makeFile(product(QStringLiteral("Dictations/account-5.json")));
    defaults.set(pendingRemovalKey, ids({5}));
    // No folder exists for 5, yet it counts as removed and leaves the queue. The purge must not
    // take a missing account folder for a failure.
    EXPECT_EQ(removePendingAccounts(std::nullopt, base(), defaults, files), QList<qint64>{5});
    EXPECT_FALSE(defaults.contains(pendingRemovalKey));
    EXPECT_TRUE(removeAccountFiles(77, base(), files)); // nothing there is no failure
}

TEST_F(AccountStorageTest, AccountIdsParseStrictly) {
    // Accepted is an optional sign followed by decimal digits that fit a qint64. The two limits
    // parse, while one past the maximum gives nullopt instead of wrapping round. Spaces,
    // exponents, a lone sign and hexadecimal are refused, which keeps stray names in the Accounts
    // folder from being taken for ids.
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"12", 12},
        {"+13", 13},
        {"-4", -4},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1e3", std::nullopt},
        {"+", std::nullopt},
        {".DS_Store", std::nullopt},
        {"0x1F", std::nullopt},
    };
    for (const auto &[name, expected] : cases) {
        EXPECT_EQ(parseAccountID(QString::fromUtf8(name)), expected) << name;
    }
}

TEST_F(AccountStorageTest, ServerChangeKeepsAccountsWithUnsentWorkAndQueuesTheOthers) {
    // Four kinds of name: an ordinary id, one that parses but is not written the way
    // accountDirectory writes it, a negative id, and one that is no id at all.
    for (const char *name : {"12", "+13", "-4", "x"}) {
        QDir().mkpath(product(QStringLiteral("Accounts/")) + QString::fromUtf8(name));
    }
    makeFile(product(QStringLiteral("Accounts/.hidden")));
    makeAccount(12);
    makeFile(product(QStringLiteral("Dictations/account-12.json")));
    defaults.set(QStringLiteral("data_server_host"), QStringLiteral("old.example"));
    defaults.set(QStringLiteral("user_id_val"), qint64(12));
    defaults.set(QStringLiteral("is_user_logged_in"), true);
    defaults.set(QStringLiteral("user_details_data"), QByteArray("{}"));
    defaults.set(QStringLiteral("mac.account.12.last_sync_date"), QStringLiteral("d"));
    defaults.set(QStringLiteral("mac.account.13.last_sync_date"), QStringLiteral("d"));
    // Belongs to the old host and must not be used with the new one, so the memory slot is
    // expected to be empty after the change.
    AuthTokenStore(defaults, nullptr).saveToken(QStringLiteral("old-host-token"));
    // Captured by reference in the callback to record which ids are asked about and in which
    // order.
    QList<qint64> asked;
    const HoldsUnsentWork unsentIn12 = [&asked](qint64 id) {
        asked.append(id);
        return id == 12;
    };

    EXPECT_TRUE(
        resetAccountsIfServerChanged(QStringLiteral("new.example"), base(), defaults, files, unsentIn12));

    EXPECT_EQ(asked, (QList<qint64>{-4, 12})); // "+13" is not the folder of an account made here
    // 13 is queued although nobody asked about it: its own folder would be named "13", which does
    // not exist, so there is no work to lose. 12 is absent because it was set aside instead.
    EXPECT_EQ(pending(), ids({-4, 13}));
    // Kept ids are recorded per host, since the same number means another user on another backend.
    EXPECT_EQ(keptAccounts(QStringLiteral("old.example"), defaults), QList<qint64>{12});
    const QString kept = keptAccountsDirectory(QStringLiteral("old.example"), base());
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Accounts/12/Audio/a.m4a")));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Dictations/account-12.json")));
    // The folders that hold the kept work are the owner's only, as the account folders are.
    for (const QString &folder : {kept, kept + QStringLiteral("/Accounts"), kept + QStringLiteral("/Dictations")}) {
        EXPECT_EQ(QFile::permissions(folder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            << folder.toStdString();
    }
    // The live path has to be free, because the new host may have a user 12 as well.
    EXPECT_FALSE(QFileInfo::exists(accountDirectory(12, base())));
    // The keys leave their live names for the same reason. They are not lost:
    // AKeptAccountComesBackWithItsBackend sees them return.
    EXPECT_FALSE(defaults.contains(QStringLiteral("mac.account.12.last_sync_date")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("user_id_val")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("is_user_logged_in")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("user_details_data")));
    EXPECT_EQ(AuthTokenStore::memorySlot(), std::nullopt);
    // Storing the new host makes the next call with it report no change.
    EXPECT_EQ(defaults.string(QStringLiteral("data_server_host")), QStringLiteral("new.example"));

    // Nothing signed in any more: the purge that follows removes the others.
    EXPECT_EQ(removePendingAccounts(std::nullopt, base(), defaults, files), (QList<qint64>{-4, 13}));
    // 13 has no folder under its decimal name, yet the purge counts it as removed and has to clear
    // its key as well.
    EXPECT_FALSE(defaults.contains(QStringLiteral("mac.account.13.last_sync_date")));
    // The kept copy lies outside Accounts, so the purge does not reach it.
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Accounts/12/Library.store")));
}

TEST_F(AccountStorageTest, AKeptAccountComesBackWithItsBackend) {
    const HoldsUnsentWork everything = [](qint64) {
        return true;
    };
    const HoldsUnsentWork nothing = [](qint64) {
        return false;
    };
    defaults.set(QStringLiteral("data_server_host"), QStringLiteral("old.example"));
    makeAccount(12);
    makeFile(product(QStringLiteral("SimulatedDictations/account-12.json")));
    defaults.set(QStringLiteral("mac.account.12.initial_sync_complete"), true);
    // Asserted because the rest of the test needs account 12 to have been set aside.
    ASSERT_TRUE(
        resetAccountsIfServerChanged(QStringLiteral("new.example"), base(), defaults, files, everything));

    // The new backend's user 12 is another person with a library of their own.
    makeFile(accountDirectory(12, base()) + QStringLiteral("/Library.store"));
    // Each user 12 has a different key: initial_sync_complete marks the kept one, last_sync_date
    // the new backend's. That tells them apart after the switch back.
    defaults.set(QStringLiteral("mac.account.12.last_sync_date"), QStringLiteral("new"));
    // The same host again changes nothing, although the callback would have kept account 12 had it
    // been moved. The record for the old host stays too.
    EXPECT_FALSE(
        resetAccountsIfServerChanged(QStringLiteral("new.example"), base(), defaults, files, everything));
    EXPECT_EQ(keptAccounts(QStringLiteral("old.example"), defaults), QList<qint64>{12});

    // Back to the old backend: the new one's account 12 holds nothing unsent
    // and gives way at once; the kept one returns with its files and keys.
    EXPECT_TRUE(
        resetAccountsIfServerChanged(QStringLiteral("old.example"), base(), defaults, files, nothing));
    // Only the kept account had an Audio folder; the new backend's 12 had just a store. Finding
    // this file proves which of the two now lies at the shared path.
    EXPECT_TRUE(QFileInfo::exists(accountDirectory(12, base()) + QStringLiteral("/Audio/a.m4a")));
    EXPECT_TRUE(QFileInfo::exists(product(QStringLiteral("SimulatedDictations/account-12.json"))));
    EXPECT_EQ(defaults.value(QStringLiteral("mac.account.12.initial_sync_complete")), QVariant(true));
    // The other user's key is gone, not merged into the returned account.
    EXPECT_FALSE(defaults.contains(QStringLiteral("mac.account.12.last_sync_date")));
    // The id 12 now belongs to the returned account. Had it been queued for the one that gave way,
    // the next purge would delete the library just restored.
    EXPECT_FALSE(defaults.contains(pendingRemovalKey));
    // Nothing is set aside for any host now, so the key goes instead of holding an empty record.
    EXPECT_FALSE(defaults.contains(keptAccountsKey));
    EXPECT_TRUE(removePendingAccounts(std::nullopt, base(), defaults, files).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(accountDirectory(12, base()) + QStringLiteral("/Audio/a.m4a")));
}

TEST_F(AccountStorageTest, AnAccountThatCannotBeSetAsideStaysInPlace) {
    // Just moving fails here; removing still works, so a fallback that deleted the account would
    // show up below.
    class Unmovable : public FlakyFiles {
    public:
        bool moveItem(const QString &, const QString &) override { return false; }
    } unmovable;
    makeAccount(12);
    defaults.set(QStringLiteral("mac.account.12.last_sync_date"), QStringLiteral("d"));
    // No host is stored, and that counts as a change. The result is true even though the account
    // could not be moved.
    EXPECT_TRUE(resetAccountsIfServerChanged(QStringLiteral("new.example"), base(), defaults, unmovable,
                                             [](qint64) { return true; }));
    // With unsent work and a failed move, neither list may name the account: queueing it would
    // delete the work, and recording it as kept would point to a folder that is not there.
    EXPECT_FALSE(defaults.contains(pendingRemovalKey));
    EXPECT_FALSE(defaults.contains(keptAccountsKey));
    EXPECT_TRUE(QFileInfo::exists(accountDirectory(12, base()) + QStringLiteral("/Audio/a.m4a")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("mac.account.12.last_sync_date")));
}

TEST_F(AccountStorageTest, KeptFoldersAreNamedSafelyAfterTheHost) {
    // Dots are percent-encoded as well, since "." is byte 2E.
    EXPECT_EQ(keptAccountsDirectory(QStringLiteral("api.example.com"), QStringLiteral("/data")),
              QStringLiteral("/data/Corvane/KeptAccounts/api%2Eexample%2Ecom"));
    // Left as it is, ".." would climb out of KeptAccounts; encoded, it is an ordinary folder name.
    EXPECT_EQ(keptAccountsDirectory(QStringLiteral(".."), QStringLiteral("/data")),
              QStringLiteral("/data/Corvane/KeptAccounts/%2E%2E"));
    // A slash would split the host into two folders, so it becomes %2F and the name stays one path
    // component.
    EXPECT_EQ(keptAccountsDirectory(QStringLiteral("a/b"), QStringLiteral("/data")),
              QStringLiteral("/data/Corvane/KeptAccounts/a%2Fb"));
}

TEST_F(AccountStorageTest, UnchangedHostChangesNothing) {
    defaults.set(QStringLiteral("data_server_host"), QStringLiteral("same.example"));
    defaults.set(QStringLiteral("user_id_val"), qint64(12));
    QDir().mkpath(product(QStringLiteral("Accounts/12")));
    // Taken after the setup, so any key added or removed by the call shows as a difference.
    const QStringList before = defaults.keys();
    EXPECT_FALSE(resetAccountsIfServerChanged(QStringLiteral("same.example"), base(), defaults, files,
                                              [](qint64) { return true; }));
    EXPECT_EQ(defaults.keys(), before);
}

TEST_F(AccountStorageTest, UnreadableAccountsFolderQueuesTheStoredUserOnly) {
    // There is no Accounts folder to list, so the stored user id is the one remaining trace of an
    // account. The callback would keep it, but without a folder the id is queued instead.
    defaults.set(QStringLiteral("user_id_val"), qint64(21));
    EXPECT_TRUE(resetAccountsIfServerChanged(QStringLiteral("new.example"), base(), defaults, files,
                                             [](qint64) { return true; }));
    EXPECT_EQ(pending(), ids({21})); // no folder, nothing to keep
    EXPECT_EQ(defaults.string(QStringLiteral("data_server_host")), QStringLiteral("new.example"));
}

TEST_F(AccountStorageTest, ClearingSessionKeysKeepsSignInAndConfiguration) {
    const QStringList kept = {QStringLiteral("auth_token"), QStringLiteral("is_user_logged_in"),
                              QStringLiteral("user_id_val"), QStringLiteral("app_config_data")};
    // Seeding from sessionWipeKeys ties the two lists together. A key added there has to be
    // cleared by clearAccountSessionKeys or be named in kept, otherwise this test fails.
    for (const QString &key : AuthTokenStore::sessionWipeKeys()) {
        defaults.set(key, QStringLiteral("v"));
    }
    clearAccountSessionKeys(defaults);
    // Both sides are sorted because the order in which the defaults list their keys does not
    // matter here.
    QStringList left = defaults.keys();
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
    // Unlike the check above, this one pins the exact order as well as the names.
    const QStringList expectedOrder = {QStringLiteral("user_profile"),
                                       QStringLiteral("user_name"),
                                       QStringLiteral("user_email"),
                                       QStringLiteral("user_details_data"),
                                       QStringLiteral("auto_generate_title"),
                                       QStringLiteral("auto_generate_summary"),
                                       QStringLiteral("live_transcription_enabled_user"),
                                       QStringLiteral("auto_generate_tasks"),
                                       QStringLiteral("auto_generate_tags"),
                                       QStringLiteral("last_sync_date"),
                                       QStringLiteral("ask_ai_last_sync_date"),
                                       QStringLiteral("pendingQuizCraftId"),
                                       QStringLiteral("pendingQuizNoteId"),
                                       QStringLiteral("pendingFlashcardCraftId"),
                                       QStringLiteral("pendingFlashcardNoteId")};
    EXPECT_EQ(accountSessionKeys(), expectedOrder);
}

} // namespace
