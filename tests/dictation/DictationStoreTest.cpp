/*
 * Exercises a per-account history store against a real database file in a temporary directory. A
 * fixture hands the store an opener for that file and a legacy directory, so a second store built
 * in the same test reads what the first one saved. The tests cover matching on upsert, rollback of
 * a refused save, the caching of opened containers, and the import of an older JSON file with its
 * marker. That import happens when an account is first opened, so the legacy file has to be
 * written before the first call on the store.
 */
#include "dictation/DictationStore.h"
#include "library/DictationRecord.h"
#include "library/LibrarySchema.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

#include "DictationTexts.h"
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kAccount = 42;

// Larger `seconds` means a newer entry, and the expected lists in these tests run from newest to
// oldest. Each call draws a fresh local id, so two entries match by local id only when one is a
// copy of the other.
DictationEntry entry(const QString &text, qint64 seconds, std::optional<qint64> serverID = {}) {
    DictationEntry e;
    e.id = QUuid::createUuid();
    e.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
    e.duration = 2;
    e.text = text;
    e.language = QStringLiteral("en");
    e.serverID = serverID;
    return e;
}

class DictationStoreTest : public ::testing::Test {
protected:
    QString storePath() const { return m_dir.filePath(QStringLiteral("Accounts/42/Library.store")); }
    QString legacyDir() const { return m_dir.filePath(QStringLiteral("Dictations")); }

    // The opener captures the fixture, so a store must not outlive the test. Every store made here
    // shares one database path, which lets a test drop a store and read its rows back through
    // another.
    std::unique_ptr<DictationStore> makeStore() {
        return std::make_unique<DictationStore>(
            [this](qint64) {
                ++opens;
                return StoreContainer::open(storePath(), LibrarySchema::accountSchema());
            },
            legacyDir());
    }
    // The 42 in the file name has to agree with `kAccount`, or the store would find nothing to
    // import. ASSERT_TRUE leaves only this helper when it fails, not the calling test. The file is
    // closed, and so flushed, when `file` goes out of scope.
    void writeLegacy(const QByteArray &bytes) {
        QDir().mkpath(legacyDir());
        QFile file(QDir(legacyDir()).filePath(QStringLiteral("account-42.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool markerExists() const {
        return QFile::exists(QDir(legacyDir()).filePath(QStringLiteral("account-42.database-migrated")));
    }

    QTemporaryDir m_dir;
    int opens = 0;
};

} // namespace

TEST_F(DictationStoreTest, UpsertMatchesByLocalOrServerIdAndNeverDuplicates) {
    auto store = makeStore();
    EXPECT_TRUE(store->entries(kAccount).isEmpty());

    auto first = entry(QStringLiteral("first"), 1, 10);
    auto second = entry(QStringLiteral("second"), 2);
    store->upsert({first, second}, kAccount);
    // The repeated call must find both rows again: `first` has a server id to match by, while
    // `second` has only its local id.
    store->upsert({first, second}, kAccount);
    EXPECT_EQ(texts(store->entries(kAccount)), (QStringList{"second", "first"}));

    // Same server id under another local id updates the row and keeps its local id.
    auto fromServer = entry(QStringLiteral("first, edited"), 1, 10);
    // Within one call, a later entry matches a row the call inserted.
    auto fresh = entry(QStringLiteral("fresh"), 3, 11);
    auto freshAgain = entry(QStringLiteral("fresh again"), 3, 11);
    store->upsert({fromServer, fresh, freshAgain}, kAccount);

    const auto all = store->entries(kAccount);
    ASSERT_EQ(all.size(), 3);
    // Sorted by time, newest first: seconds 3, 2 and 1. `freshAgain` has its own local id, but
    // shares server id 11 with `fresh`, so its text replaces that row's text and the id of `fresh`
    // stays.
    EXPECT_EQ(texts(all), (QStringList{"fresh again", "second", "first, edited"}));
    EXPECT_EQ(all[2].id, first.id);
    EXPECT_EQ(all[0].id, fresh.id);
    EXPECT_EQ(all[1].status, QStringLiteral("COMPLETED")); // absent status is stored as completed
}

TEST_F(DictationStoreTest, RowsKeepEveryStoredFieldAndDropTheUnstoredOnes) {
    auto store = makeStore();
    auto e = entry(QStringLiteral("shown"), 5, 99);
    e.rawText = QStringLiteral("raw");
    e.cleanedText = QStringLiteral("clean");
    e.smartFormattingApplied = true;
    e.totalWordsCount = 1;
    e.recordingID = 4;
    e.recordingURI = QStringLiteral("uri");
    e.providerID = 2;
    e.providerSlug = QStringLiteral("p");
    e.status = QStringLiteral("PROCESSING");
    e.destinationApp = QStringLiteral("Firefox");
    e.destinationBundleID = QStringLiteral("firefox.desktop");
    e.destinationDomain = QStringLiteral("github.com");
    // The expected value is copied before the two unstored fields are set, so the comparison below
    // fails if either of them comes back from the database.
    auto stored = e;
    e.simulated = true;
    e.cacheWarning = QStringLiteral("warning");
    store->upsert({e}, kAccount);

    store = makeStore(); // read back through a fresh container
    EXPECT_EQ(store->entries(kAccount), QList<DictationEntry>{stored});

    // An absent optional clears the stored value on update.
    auto cleared = stored;
    cleared.rawText.reset();
    cleared.destinationDomain.reset();
    store->upsert({cleared}, kAccount);
    EXPECT_EQ(store->entries(kAccount), QList<DictationEntry>{cleared});
}

TEST_F(DictationStoreTest, DeleteRemovesOnlyRowsOfThatServerId) {
    auto store = makeStore();
    store->upsert({entry("a", 1, 5), entry("b", 2, 6), entry("c", 3)}, kAccount);
    // Entry "c" has no server id and must survive both calls. The second id matches no row, which
    // has to pass quietly and not throw.
    store->remove(5, kAccount);
    store->remove(1234, kAccount);
    EXPECT_EQ(texts(store->entries(kAccount)), (QStringList{"c", "b"}));
}

TEST_F(DictationStoreTest, FailedSaveRollsBackAndKeepsEarlierRows) {
    auto store = makeStore();
    auto kept = entry(QStringLiteral("kept"), 1, 5);
    store->upsert({kept}, kAccount);
    {
        // The file refuses one particular insert.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
        db.setDatabaseName(storePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The trigger aborts inserts with this one text and lets everything else through. The
        // batch below can therefore hold one acceptable change and one that fails, which is what
        // makes a partial save possible.
        ASSERT_TRUE(query.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON dictations "
                           "WHEN NEW.displayText = 'refused' BEGIN SELECT RAISE(ABORT, 'no'); END")));
    }
    // Qt wants no QSqlDatabase or QSqlQuery using a connection when it is removed, which is why
    // both live in the inner scope that has just ended.
    QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));

    auto edited = kept;
    edited.text = QStringLiteral("edited");
    // The edit of the existing row is valid on its own, yet it must be undone with the refused
    // insert: the next line still finds "kept".
    EXPECT_THROW(store->upsert({edited, entry(QStringLiteral("refused"), 2)}, kAccount), StoreError);
    EXPECT_EQ(texts(store->entries(kAccount)), QStringList{"kept"});
    // The context is usable afterwards.
    store->upsert({edited}, kAccount);
    // A new store reads the file itself, so this shows that the later save reached the disk and
    // not just the memory of the first store.
    EXPECT_EQ(texts(makeStore()->entries(kAccount)), QStringList{"edited"});
}

TEST_F(DictationStoreTest, OpenFailureCachesNothingAndContextsReopenAfterReset) {
    bool failOpen = true;
    int attempts = 0;
    DictationStore store(
        [&](qint64) -> QSharedPointer<StoreContainer> {
            // Counted before the throw, so the failed open is attempt 1. The retry is attempt 2,
            // the following call reuses the container, and the call after resetContexts() makes it
            // 3.
            ++attempts;
            if (failOpen) {
                throw StoreError(StoreError::Kind::Open, QStringLiteral("locked"));
            }
            return StoreContainer::open(storePath(), LibrarySchema::accountSchema());
        },
        legacyDir());
    EXPECT_THROW(store.entries(kAccount), StoreError);
    failOpen = false;
    store.entries(kAccount);
    store.entries(kAccount);
    EXPECT_EQ(attempts, 2);
    store.resetContexts();
    store.entries(kAccount);
    EXPECT_EQ(attempts, 3);
}

TEST_F(DictationStoreTest, LegacyImportSkipsSimulatedAndKnownEntriesAndRunsOnce) {
    auto known = entry(QStringLiteral("known"), 1, 7);
    {
        // This store opens the account while no legacy file exists. No marker is written then, so
        // the store made further down still performs the import.
        auto store = makeStore();
        store->upsert({known}, kAccount);
    }
    auto sameLocal = known;
    sameLocal.text = QStringLiteral("same local id");
    sameLocal.serverID.reset();
    auto sameServer = entry(QStringLiteral("same server id"), 2, 7);
    auto simulated = entry(QStringLiteral("simulated"), 3);
    simulated.simulated = true;
    auto imported = entry(QStringLiteral("imported"), 4, 8);
    auto repeatedServer = entry(QStringLiteral("repeated server id"), 5, 8);
    auto repeatedLocal = imported;
    repeatedLocal.text = QStringLiteral("repeated local id");
    repeatedLocal.serverID.reset();
    writeLegacy(DictationEntry::encodeList(
        {sameLocal, sameServer, simulated, imported, repeatedServer, repeatedLocal}));

    auto store = makeStore();
    // Of the six legacy entries only `imported` gets in. Two clash with `known`, by local id and
    // by server id 7; one is simulated; the last two repeat the local id or server id 8 of
    // `imported`. The text "known" also shows that a clash is skipped and does not update the
    // stored row.
    EXPECT_EQ(texts(store->entries(kAccount)), (QStringList{"imported", "known"}));
    EXPECT_TRUE(markerExists());
    EXPECT_TRUE(QFile::exists(store->legacyFilePath(kAccount))); // left in place

    // With the marker present the file is never read again, even when broken.
    store->upsert({}, kAccount);
    // Had this been read, it would have been moved aside as the last test shows. resetContexts()
    // forces a new open, which is the moment an import could run again.
    writeLegacy("not json");
    store->resetContexts();
    EXPECT_EQ(store->entries(kAccount).size(), 2);
    EXPECT_TRUE(QFile::exists(store->legacyFilePath(kAccount)));
}

TEST_F(DictationStoreTest, NoLegacyFileWritesNoMarker) {
    auto store = makeStore();
    store->entries(kAccount);
    EXPECT_FALSE(markerExists());
}

TEST_F(DictationStoreTest, UnreadableLegacyFileIsMovedAsideOnceAndDoesNotBlockTheAccount) {
    QStringList lines;
    // The sink writes into a local list by reference, so the previous sink has to be back in place
    // before the test returns.
    const auto previous = Log::setSink([&](const QString &line) { lines << line; });
    // Well-formed JSON, but the entry lacks the other keys, so the failure comes from decoding the
    // entry and not from parsing the text.
    writeLegacy(R"([{"id":"6f1c2b1e-8f0a-4c55-9d3e-2a7b5c9e0d11","text":"no other keys"}])");

    auto store = makeStore();
    EXPECT_TRUE(store->entries(kAccount).isEmpty());
    store->upsert({entry(QStringLiteral("new"), 1)}, kAccount);
    store->resetContexts();
    EXPECT_EQ(store->entries(kAccount).size(), 1);
    Log::setSink(previous);

    EXPECT_TRUE(markerExists());
    EXPECT_FALSE(QFile::exists(store->legacyFilePath(kAccount)));
    EXPECT_TRUE(QFile::exists(store->legacyFilePath(kAccount) + QStringLiteral(".corrupt")));
    // The account is opened twice, before and after resetContexts(), but the complaint appears
    // once because the marker stops a second attempt.
    EXPECT_EQ(lines.filter(QStringLiteral("Unreadable history file")).size(), 1);
}
