/*
 * Exercises the store library end to end against real SQLite files in a temporary folder: opening
 * and upgrading files, saving and rolling back, relations, fetching and sorting, change watching
 * and the live list model. A fixture gives each test its own folder, an open container and a
 * context on it. Objects are built as plain entities, put into a context by insert or by a
 * relation, and written by save. Results are then read back through a second context, a second
 * container or a raw SQL connection, so that objects still in memory cannot hide what the file
 * holds. Many tests run a table of cases in order, and in several each case starts from the state
 * the one before it left.
 */
#include "platform/store/Store.h"
#include "TestEntities.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QMetaMethod>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Store;

namespace {

// A fixed point in time plus an offset, in UTC so that results do not depend on the time zone of
// the machine. For example at(60) is 1700000060 seconds, which is 1700000060000 as the
// milliseconds used in the raw SQL.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
}

// Each test gets a new instance, and so an empty store file in a folder of its own. The open and
// raw helpers all use path(), so a test can look at one file through several containers and
// connections at once.
class StoreTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Library.store")); }
    // Opens the same file again as a separate container. Tests use it to play a second,
    // independent user of the library, while sharing m_container stands for another context of the
    // same one.
    QSharedPointer<StoreContainer> openContainer() { return StoreContainer::open(path(), testSchema()); }

    // A note with every required field set, ready to save.
    static TestNote *newNote(const QString &title, qint64 time = 0) {
        // The object belongs to no context yet. It has no effect on the file until a test inserts
        // it, or ties it to an object that is in a context, and then saves.
        auto *note = new TestNote;
        note->setId(QUuid::createUuid());
        note->setTitle(title);
        note->setTimestamp(at(time));
        return note;
    }
    static TestTask *newTask(const QString &title) {
        auto *task = new TestTask;
        task->setId(QUuid::createUuid());
        task->setTitle(title);
        return task;
    }
    static TestStep *newStep(const QString &title) {
        auto *step = new TestStep;
        step->setId(QUuid::createUuid());
        step->setTitle(title);
        return step;
    }

    // Runs SQL on a connection of its own, as another program would.
    qint64 rawCount(const QString &sql) {
        // Stays -1 when the query fails or gives no row, so a broken statement cannot pass for a
        // count of zero.
        qint64 count = -1;
        {
            // Qt wants no database handle or query left on a connection when its name is removed.
            // The inner block ends both before removeDatabase runs, which also frees the name
            // "raw" for the next call.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path());
            db.open();
            QSqlQuery query(db);
            if (query.exec(sql) && query.next()) {
                count = query.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return count;
    }
    void rawExec(const QString &sql) {
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path());
            db.open();
            QSqlQuery query(db);
            // SQLite enforces foreign keys per connection and normally starts with them off.
            // Without this a raw DELETE would leave out the ON DELETE action and keep child rows
            // that point at nothing.
            query.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            // ASSERT_TRUE works only in a function returning void, which is why this helper gives
            // nothing back. A failure returns from the helper, not from the test that called it.
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }

    // The order of these three members matters. They are built from top to bottom, as the
    // container needs the folder for its path and the context needs the container. They are
    // destroyed in reverse, so the file is let go before the folder is deleted.
    QTemporaryDir m_dir;
    QSharedPointer<StoreContainer> m_container = openContainer();
    StoreContext m_context{m_container};
};

// ---- containers and entities ----------------------------------------------------

TEST_F(StoreTest, OpenFailuresAreTyped) {
    // A plain file named "file" stands where the first case needs a folder. The folder
    // "file/Accounts" cannot be made below it, so that open fails on the file system before SQLite
    // has anything to read.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    QFile garbage(m_dir.filePath(QStringLiteral("Garbage.store")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header text, and 4096 bytes of 'x' do not. The content
    // has to be there: SQLite takes an empty file for a new database and would open it.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    const struct {
        QString path;
        StoreError::Kind kind;
    } cases[] = {
        {m_dir.filePath(QStringLiteral("file/Accounts/Library.store")), StoreError::Kind::FileSystem},
        {garbage.fileName(), StoreError::Kind::Damaged},
    };
    for (const auto &c : cases) {
        try {
            StoreContainer::open(c.path, testSchema());
            // Reached only when open returned instead of throwing. Without it a case that wrongly
            // opens would pass in silence.
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), c.kind) << c.path.toStdString();
        }
    }
    // Every open of one file answers a new container.
    EXPECT_NE(openContainer().data(), openContainer().data());
}

// The store, and the journal files SQLite makes beside it, are the owner's
// only, whatever the umask, also when an earlier version made them readable.
TEST_F(StoreTest, TheStoreAndItsSideFilesAreTheOwnersOnly) {
    // With this mask a folder made with the usual mode comes out as 0755, so the 0700 expected
    // further down has to be set by the store. The mask belongs to the whole process, so the old
    // value is kept here and put back at the end.
    const mode_t previous = ::umask(022);
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    for (const bool existedReadable : {false, true}) {
        SCOPED_TRACE(existedReadable ? "earlier readable store" : "new store");
        if (existedReadable) {
            for (const QString &file : {path(), path() + QStringLiteral("-wal"), path() + QStringLiteral("-shm")}) {
                // Second pass only: adds read access for group and others to the files of the
                // first pass. The open that follows has to take it away again.
                QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther | QFile::ReadGroup);
            }
        }
        QSharedPointer<StoreContainer> container = openContainer();
        {
            // A save is needed before the files are counted, as it gives the write-ahead log
            // something to hold. The container stays open after this block, so the -wal and -shm
            // files are still beside the store when they are checked.
            StoreContext context(container);
            context.insert(newStep(QStringLiteral("private")));
            context.save();
        }
        int seen = 0;
        for (const QString &file : {path(), path() + QStringLiteral("-wal"), path() + QStringLiteral("-shm")}) {
            if (QFile::exists(file)) {
                ++seen;
                EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions()) << file.toStdString();
            }
        }
        EXPECT_EQ(seen, 3); // the store keeps a write-ahead log while open
    }
    // A store in a folder of its own (the shared catalogue) makes that folder the owner's only.
    const QString folder = m_dir.filePath(QStringLiteral("Corvane/Catalog"));
    StoreContainer::open(folder + QStringLiteral("/CraftTypes.store"), testSchema());
    for (const QString &made : {folder, m_dir.filePath(QStringLiteral("Corvane"))}) {
        // st_mode also carries the file type, so a folder of mode 0700 reads as 040700. The mask
        // 0777 leaves just the permission bits to compare.
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made.toStdString();
    }
    ::umask(previous);
}

// In a new object a field is null exactly when its attribute is optional; a required one starts
// with a value that is empty but present. The task list is a third case: it is absent until
// something sets it, which is not the same as an empty list.
TEST_F(StoreTest, NewObjectsStartAbsent) {
    TestNote note;
    for (int i = 0; i < note.entity().attributes().size(); ++i) {
        const auto &attribute = note.entity().attributes()[i];
        EXPECT_EQ(note.fieldValue(i).isNull(), attribute.optional) << attribute.name.toStdString();
    }
    EXPECT_FALSE(note.tasks().has_value());
    EXPECT_EQ(note.title(), QString());
}

// Writes one note with its optional fields filled and one with them absent, then compares them
// field by field through a new container. The loop goes by the attribute list, so a field added to
// the entity is compared without a change here.
TEST_F(StoreTest, EveryKindRoundTripsThroughTheFile) {
    auto *full = newNote(QStringLiteral("Full"), 5);
    full->setAudioLength(12.5);
    // The largest 64-bit integer, 9223372036854775807, cannot be held exactly by a double. It
    // comes back unchanged only if the value stays an integer the whole way.
    full->setWordCount(std::numeric_limits<qint64>::max());
    full->setIsPinned(true);
    // The length has to be given, because the data starts with a zero byte. Taken as a C string it
    // would end there and the array would be empty.
    full->setPreview(QByteArray("\x00\x01\xff", 3));
    full->setOriginId(QUuid::createUuid());
    full->setTagName(QStringLiteral("Wörk"));
    // The 123 milliseconds would be lost if dates were stored in whole seconds.
    full->setLastEdited(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
    full->setScore(-0.25);
    full->setTagId(-7);
    full->setIsTrashed(false); // present and false is not absent
    full->setRichTextData(QByteArray("{\\rtf1}"));
    auto *empty = newNote(QString(), 6); // required text left empty, every optional absent

    m_context.insert(full);
    m_context.insert(empty);
    m_context.save();

    StoreContext reopened(openContainer());
    for (TestNote *written : {full, empty}) {
        const auto found = reopened.fetch<TestNote>({Predicate::equals(QStringLiteral("id"), written->id())});
        ASSERT_EQ(found.size(), 1);
        for (int i = 0; i < written->entity().attributes().size(); ++i) {
            const QVariant expected = written->fieldValue(i);
            const QVariant actual = found[0]->fieldValue(i);
            EXPECT_EQ(actual, expected) << written->entity().attributes()[i].name.toStdString();
            // Null is compared on its own as well, so that an absent value cannot pass for an
            // empty text, a zero or false.
            EXPECT_EQ(actual.isNull(), expected.isNull())
                << written->entity().attributes()[i].name.toStdString();
        }
    }
}

// The property is called isTrashed, but its column in the file is isDeleted. Raw SQL sets the
// column and the property reads true. Files already written depend on that column name, so
// renaming the property must leave it alone.
TEST_F(StoreTest, RenamedFieldKeepsItsStoredName) {
    auto *note = newNote(QStringLiteral("Old store"));
    m_context.insert(note);
    m_context.save();
    rawExec(QStringLiteral("UPDATE TestNote SET isDeleted = 1"));

    StoreContext other(openContainer());
    const auto notes = other.fetch<TestNote>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]->isTrashed(), std::optional<bool>(true));
}

// A library written before several fields, a side table, a table, the unique id index and
// the date index existed: the notes hold an id, a title, a timestamp and a few numbers.
const QStringList kOlderLibrary = {
    QStringLiteral("CREATE TABLE TestNote (pk INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, "
                   "title TEXT NOT NULL, timestamp INTEGER NOT NULL, audioLength REAL NOT NULL, "
                   "wordCount INTEGER NOT NULL, preview BLOB NOT NULL)"),
    QStringLiteral("CREATE TABLE TestTask (pk INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
                   "title TEXT NOT NULL, note_pk INTEGER REFERENCES TestNote(pk) ON DELETE CASCADE)"),
    QStringLiteral("INSERT INTO TestNote (id, title, timestamp, audioLength, wordCount, preview) VALUES "
                   "('6f1c1d1e-0000-4000-8000-000000000001', 'Café Olé', 1700000000000, 1.5, 3, X'01')"),
    QStringLiteral("INSERT INTO TestNote (id, title, timestamp, audioLength, wordCount, preview) VALUES "
                   "('6f1c1d1e-0000-4000-8000-000000000002', 'Plain', 1700000001000, 0, 0, X'')"),
    QStringLiteral("INSERT INTO TestTask (id, title, note_pk) VALUES "
                   "('6f1c1d1e-0000-4000-8000-0000000000a1', 'Call', 1)"),
    QStringLiteral("PRAGMA user_version=1"),
};

// Works on a second file, Older.store, built by plain SQL with no store code involved. The
// container inherited from StoreTest stays open on its own file and plays no part in these tests.
class OlderLibraryTest : public StoreTest {
protected:
    QString olderPath() const { return m_dir.filePath(QStringLiteral("Older.store")); }

    // Writes the older library, then `changes` to it, as the older program would have.
    void writeOlder(const QStringList &changes = {}) {
        // A test may build the file several times, once for each case. The CREATE TABLE statements
        // would fail on the tables of the last round, so the file is deleted first.
        QFile::remove(olderPath());
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(olderPath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            // The changes run after the base statements, so they can alter tables and rows that
            // already exist. The version is set by then too, and the result still counts as
            // version 1 unless a change says otherwise.
            for (const QString &sql : kOlderLibrary + changes) {
                ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
    }
    // The column names of `table` in the file, in order.
    QStringList columnsOf(const QString &table) {
        QStringList columns;
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(olderPath());
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (query.next()) {
                // Each row of table_info describes one column, and its second value is the
                // column's name.
                columns.append(query.value(1).toString());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        return columns;
    }
};

TEST_F(OlderLibraryTest, IsBroughtUpToDateAndReadsAndSavesEveryField) {
    // One open has to add the missing columns, the missing TestStep table and the unique id index
    // to a file that already holds two notes and a task. The rest of the test reads the old rows,
    // writes to both old and new places, and reads everything again through another container.
    writeOlder();
    auto container = StoreContainer::open(olderPath(), testSchema());
    StoreContext context(container);

    // New fields read as their empty values, never as the text of their own names.
    const auto notes = context.fetch<TestNote>(FetchDescriptor{{}, {{QStringLiteral("timestamp")}}});
    ASSERT_EQ(notes.size(), 2);
    TestNote *cafe = notes[0];
    EXPECT_EQ(cafe->title(), QStringLiteral("Café Olé"));
    // The row holds 1700000000000 milliseconds, which is at(0). The old dates are read in the same
    // unit as new ones.
    EXPECT_EQ(cafe->timestamp(), at(0));
    // The older table has no isPinned column. SQLite can take a double-quoted name that matches no
    // column as a piece of text, so a read made without adding the column could answer the word
    // itself instead of failing.
    EXPECT_EQ(cafe->isPinned(), false);
    EXPECT_EQ(cafe->lastEdited(), std::nullopt);
    EXPECT_EQ(cafe->isTrashed(), std::nullopt);
    EXPECT_EQ(cafe->tagName(), std::nullopt);
    EXPECT_EQ(cafe->richTextData(), std::nullopt);
    ASSERT_TRUE(cafe->tasks().has_value());
    ASSERT_EQ(cafe->tasks()->size(), 1);
    // The older TestTask has no isCompleted column either. The field is optional, so it reads as
    // absent, whereas the required isPinned above reads as false.
    EXPECT_EQ(cafe->tasks()->at(0)->isCompleted(), std::nullopt);

    // Searches see the old titles; every field saves; the id is unique again.
    EXPECT_EQ(context.fetchCount<TestNote>(Predicate::contains(QStringLiteral("title"), QStringLiteral("cafe ole"))),
              1);
    cafe->setIsPinned(true);
    cafe->setLastEdited(at(60));
    cafe->setRichTextData(QByteArray("{\\rtf1}"));
    auto *step = newStep(QStringLiteral("Dial"));
    // The older file has no TestStep table, so this step can be saved only if the open created
    // one.
    cafe->tasks()->at(0)->appendStep(step);
    auto *again = newNote(QStringLiteral("Same id"), 5);
    // The older TestNote lets an id repeat. With the unique index in place this insert updates the
    // second note and the count below stays 2; without it the file would hold 3.
    again->setId(notes[1]->id());
    context.insert(again);
    context.save();

    StoreContext reopened(StoreContainer::open(olderPath(), testSchema()));
    const auto pinned = reopened.fetch<TestNote>({Predicate::equals(QStringLiteral("isPinned"), true)});
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_EQ(pinned[0]->lastEdited(), std::optional<QDateTime>(at(60)));
    EXPECT_EQ(pinned[0]->richTextData(), std::optional<QByteArray>(QByteArray("{\\rtf1}")));
    EXPECT_EQ(reopened.fetchCount<TestNote>(), 2);
    EXPECT_EQ(reopened.fetchCount<TestStep>(), 1);
    EXPECT_TRUE(columnsOf(QStringLiteral("TestNote")).contains(QStringLiteral("title__fold")));
}

TEST_F(OlderLibraryTest, WhatCannotBeBroughtUpToDateIsRefusedAndLeftUnchanged) {
    // Each case blocks the upgrade in a different way. The first has isCompleted as TEXT, which is
    // not the type the schema wants. In the second the two notes lack the required timestamp, and
    // there is no value to give them. In the third a column the schema does not know is NOT NULL
    // without a default, so a step saved by the store could not fill it.
    const struct {
        const char *what;
        QStringList changes;
    } cases[] = {
        {"a column of another type", {QStringLiteral("ALTER TABLE TestTask ADD COLUMN isCompleted TEXT")}},
        {"rows without a new required date",
         {QStringLiteral("ALTER TABLE TestNote RENAME COLUMN timestamp TO createdAt")}},
        {"an unknown column that must be filled",
         {QStringLiteral("CREATE TABLE TestStep (pk INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL "
                         "UNIQUE, title TEXT NOT NULL, task_pk INTEGER, owner TEXT NOT NULL)")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeOlder(c.changes);
        // Taken after the case's own changes and before the open. In the second case the list
        // therefore holds createdAt in place of timestamp, and that is what has to be found again
        // afterwards.
        const QStringList before = columnsOf(QStringLiteral("TestNote"));
        try {
            StoreContainer::open(olderPath(), testSchema());
            ADD_FAILURE() << "opened";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::Open);
        }
        // One transaction: what was added to the notes before the refusal is gone again.
        EXPECT_EQ(columnsOf(QStringLiteral("TestNote")), before);
    }
}

// Both notes are given the same id, so a unique index on the column cannot be built. That must not
// lock the owner out: the file opens, both notes are still there and the new columns are added.
// The second run opens the file the first one upgraded, where the repeated ids remain.
TEST_F(OlderLibraryTest, RepeatedValuesInANewlyUniqueColumnKeepTheLibraryOpen) {
    writeOlder({QStringLiteral("UPDATE TestNote SET id = '6f1c1d1e-0000-4000-8000-000000000001'")});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        StoreContext context(StoreContainer::open(olderPath(), testSchema()));
        EXPECT_EQ(context.fetchCount<TestNote>(), 2);
        EXPECT_TRUE(columnsOf(QStringLiteral("TestNote")).contains(QStringLiteral("isPinned")));
    }
}

// ---- save, failed save and rollback ---------------------------------------------

TEST_F(StoreTest, FailedSaveKeepsPendingChangesUntilRollback) {
    // Two ways for a save to fail. With Trigger the database itself refuses the new task. With
    // MissingRequiredDate a note has an invalid timestamp although the field is required. In both,
    // the objects must keep their pending changes and the file must stay as it was.
    enum class Cause { Trigger, MissingRequiredDate };
    for (const auto cause : {Cause::Trigger, Cause::MissingRequiredDate}) {
        SCOPED_TRACE(int(cause));
        StoreContext context(openContainer());
        // Saved once before anything fails, so that the rollback at the end has a stored title to
        // go back to.
        auto *note = newNote(QStringLiteral("Saved"));
        context.insert(note);
        context.save();

        note->setTitle(QStringLiteral("Edited"));
        auto *task = newTask(QStringLiteral("New"));
        note->appendTask(task);
        TestNote *broken = nullptr;
        if (cause == Cause::Trigger) {
            // The trigger refuses the task but not the note. The edited title could therefore
            // reach the file on its own, unless the whole save is one transaction.
            rawExec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TestTask "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        } else {
            broken = newNote(QStringLiteral("No date"));
            broken->setTimestamp(QDateTime());
            context.insert(broken);
        }
        // Created after the first, successful save, so it counts signals of the failing save
        // alone.
        QSignalSpy saves(StoreBus::instance(), &StoreBus::didSave);

        try {
            context.save();
            ADD_FAILURE() << "save succeeded";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::Save);
        }
        EXPECT_EQ(saves.count(), 0);
        EXPECT_TRUE(context.hasChanges());
        EXPECT_EQ(note->title(), QStringLiteral("Edited"));
        // Still Inserted, not dropped: the task stays pending, and it would be part of the next
        // save if the caller tried again.
        EXPECT_EQ(task->state(), StoreObject::State::Inserted);
        // The transaction was rolled back: the note's update did not reach the file.
        EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote WHERE title = 'Edited'")), 0);
        EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestTask")), 0);

        // A new spy, so that the edit made earlier is not counted. Going from "Edited" back to
        // "Saved" must signal exactly once.
        QSignalSpy titleChanged(note, &TestNote::titleChanged);
        context.rollback();
        EXPECT_FALSE(context.hasChanges());
        EXPECT_EQ(note->title(), QStringLiteral("Saved"));
        EXPECT_EQ(titleChanged.count(), 1);
        // An absent list and an empty one both count as no tasks here.
        EXPECT_EQ(note->tasks().value_or(QList<TestTask *>()).size(), 0);
        // A rolled back insert leaves the context, and the object is again what it was before it
        // was added.
        EXPECT_EQ(task->state(), StoreObject::State::Transient);
        if (broken) {
            EXPECT_EQ(broken->state(), StoreObject::State::Transient);
        }
        if (cause == Cause::Trigger) {
            // The trigger lives in the file, not in the context. Left in place it would also
            // refuse tasks in the next pass.
            rawExec(QStringLiteral("DROP TRIGGER refuse"));
        }
        rawExec(QStringLiteral("DELETE FROM TestNote"));
    }
}

TEST_F(StoreTest, RollbackDiscardsInsertDeleteAndChange) {
    auto *note = newNote(QStringLiteral("Kept"));
    auto *task = newTask(QStringLiteral("Task"));
    note->appendTask(task);
    m_context.insert(note);
    m_context.save();

    // The cases share one note and one task, and each must leave both as it found them, or the
    // next case starts from the wrong state. After every rollback the checks cover both objects,
    // both sides of the relation and the counts, whichever of them the case touched.
    const struct {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"insert",
         [&] {
             m_context.insert(newNote(QStringLiteral("Unsaved")));
         }},
        {"delete note",
         [&] {
             m_context.remove(note);
         }},
        {"delete task",
         [&] {
             m_context.remove(task);
         }},
        {"field change",
         [&] {
             note->setTitle(QStringLiteral("Changed"));
             note->setTagName(QStringLiteral("x"));
         }},
        {"relation change",
         [&] {
             task->setNote(nullptr);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(m_context.hasChanges());
        m_context.rollback();
        EXPECT_FALSE(m_context.hasChanges());
        // These are the same objects the test created, not fresh copies. A removed object has to
        // become usable again through the pointers its callers still hold.
        EXPECT_EQ(note->state(), StoreObject::State::Managed);
        EXPECT_EQ(task->state(), StoreObject::State::Managed);
        EXPECT_EQ(note->title(), QStringLiteral("Kept"));
        // The tag was absent before the change, so undoing it must bring back absence and not an
        // empty text.
        EXPECT_FALSE(note->tagName().has_value());
        EXPECT_EQ(task->note(), note);
        EXPECT_EQ(note->tasks(), std::optional(QList<TestTask *>{task}));
        EXPECT_EQ(m_context.fetchCount<TestNote>(), 1);
        EXPECT_EQ(m_context.fetchCount<TestTask>(), 1);
    }
}

TEST_F(StoreTest, DidSaveFiresOncePerSaveThatWrote) {
    QSignalSpy saves(StoreBus::instance(), &StoreBus::didSave);
    // The context has no changes yet, so no signal may go out. Listeners can take didSave to mean
    // that something was written.
    m_context.save(); // nothing to write
    EXPECT_EQ(saves.count(), 0);
    m_context.insert(newNote(QStringLiteral("One")));
    m_context.insert(newNote(QStringLiteral("Two")));
    m_context.save();
    // Two inserted notes still make one signal, as it stands for the save and not for the objects
    // in it.
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves[0][0].value<StoreContainer *>(), m_container.data());
    EXPECT_EQ(saves[0][1].value<StoreContext *>(), &m_context);
}

// ---- relations -------------------------------------------------------------------

TEST_F(StoreTest, BothSidesOfARelationStayInStep) {
    // A relation can be set from the child, from the parent one by one, or as a whole list. Each
    // way must leave the same state on both sides, so one set of checks serves all three.
    const struct {
        const char *name;
        std::function<void(TestNote *, TestTask *)> link;
    } cases[] = {
        {"child sets parent",
         [](TestNote *n, TestTask *t) {
             t->setNote(n);
         }},
        {"parent appends child",
         [](TestNote *n, TestTask *t) {
             n->appendTask(t);
         }},
        {"parent sets list",
         [](TestNote *n, TestTask *t) {
             n->setTasks(QList<TestTask *>{t});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StoreContext context(m_container);
        auto *first = newNote(QStringLiteral("First"));
        auto *second = newNote(QStringLiteral("Second"));
        context.insert(first);
        context.insert(second);
        context.save();

        auto *task = newTask(QStringLiteral("Task"));
        c.link(first, task);
        EXPECT_EQ(task->note(), first);
        EXPECT_EQ(first->tasks(), std::optional(QList<TestTask *>{task}));
        // A new child tied to a stored parent joins the parent's context.
        EXPECT_EQ(task->state(), StoreObject::State::Inserted);

        task->setNote(second); // moving takes it out of the old list
        // The old list is empty but present. An optional holding an empty list is not equal to one
        // holding nothing, so this also checks that moving the last task away does not turn the
        // list back to absent.
        EXPECT_EQ(first->tasks(), std::optional(QList<TestTask *>{}));
        EXPECT_EQ(second->tasks(), std::optional(QList<TestTask *>{task}));
        context.save();

        // Reads from the file with new objects. The lists compared above were kept in memory and
        // say nothing about what was stored.
        StoreContext reopened(openContainer());
        const auto notes = reopened.fetch<TestNote>({Predicate::equals(QStringLiteral("id"), second->id())});
        ASSERT_EQ(notes.size(), 1);
        const auto tasks = notes[0]->tasks().value_or(QList<TestTask *>());
        ASSERT_EQ(tasks.size(), 1);
        EXPECT_EQ(tasks[0]->id(), task->id());
        EXPECT_EQ(tasks[0]->note(), notes[0]);
        rawExec(QStringLiteral("DELETE FROM TestNote"));
    }
}

TEST_F(StoreTest, ListsKeepInsertionOrderAndLoadLazily) {
    auto *note = newNote(QStringLiteral("Note"));
    m_context.insert(note);
    QList<QUuid> ids;
    // The titles are out of alphabetical order and the ids are random, so a list sorted by either
    // would most likely show up as a different order.
    for (const auto *title : {"c", "a", "b"}) {
        auto *task = newTask(QString::fromLatin1(title));
        ids.append(task->id());
        note->appendTask(task);
    }
    m_context.save();

    QStringList statements;
    auto container = openContainer();
    // The callback writes into statements, which is declared before the container and so is
    // destroyed after it.
    container->setStatementObserver([&](const QString &sql) { statements.append(sql); });
    StoreContext other(container);
    // value(0) answers null for an empty list instead of failing, so the check below can stop the
    // test cleanly.
    auto *loaded = other.fetch<TestNote>().value(0);
    ASSERT_TRUE(loaded);
    // Fetching the notes must not touch the task table. The tasks are read only when tasks() is
    // called below.
    EXPECT_FALSE(statements.join(u'\n').contains(QStringLiteral("TestTask")));
    QList<QUuid> loadedIds;
    for (auto *task : loaded->tasks().value_or(QList<TestTask *>())) {
        loadedIds.append(task->id());
    }
    EXPECT_EQ(loadedIds, ids);
}

TEST_F(StoreTest, CascadeDeleteReachesGrandchildrenAndChildDeleteSparesParent) {
    auto *note = newNote(QStringLiteral("Parent"));
    auto *kept = newTask(QStringLiteral("Kept"));
    auto *doomed = newTask(QStringLiteral("Doomed"));
    note->appendTask(kept);
    note->appendTask(doomed);
    kept->appendStep(newStep(QStringLiteral("k1")));
    doomed->appendStep(newStep(QStringLiteral("d1")));
    doomed->appendStep(newStep(QStringLiteral("d2")));
    m_context.insert(note);
    // The file now holds 1 note, 2 tasks and 3 steps. Removing "Doomed" takes its 2 steps along
    // and leaves 1, 1 and 1. Removing the note afterwards must leave nothing in the three tables.
    m_context.save();

    m_context.remove(doomed);
    // The parent's list drops the task at the moment of removal, before anything is saved.
    EXPECT_EQ(note->tasks(), std::optional(QList<TestTask *>{kept}));
    m_context.save();
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote")), 1);
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestTask")), 1);
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestStep")), 1);

    // A fresh context, so the children are deleted without having been loaded.
    StoreContext other(openContainer());
    other.remove(other.fetch<TestNote>().value(0));
    other.save();
    for (const auto *table : {"TestNote", "TestTask", "TestStep"}) {
        EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    }
}

TEST_F(StoreTest, DuplicateUniqueInsertUpdatesTheRecordAndKeepsChildren) {
    // Inserting a note whose id is already stored must update the existing row. Replacing it by a
    // delete and an insert would also end with one note, but the delete would take the two tasks
    // with it, so the task count tells the two apart.
    auto *note = newNote(QStringLiteral("Original"));
    note->appendTask(newTask(QStringLiteral("t1")));
    note->appendTask(newTask(QStringLiteral("t2")));
    m_context.insert(note);
    m_context.save();

    // Another container inserts a second object with the same id...
    StoreContext other(openContainer());
    auto *duplicate = newNote(QStringLiteral("Duplicate"));
    duplicate->setId(note->id());
    other.insert(duplicate);
    other.save();
    // ...and this context twice in one save.
    auto *twin = newNote(QStringLiteral("Twin"));
    twin->setId(note->id());
    auto *twin2 = newNote(QStringLiteral("Twin 2"));
    twin2->setId(note->id());
    StoreContext third(m_container);
    // Both twins carry the id of the stored note and go out in one save. The later insert wins, so
    // the title that remains is "Twin 2".
    third.insert(twin);
    third.insert(twin2);
    third.save();

    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote")), 1);
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestTask")), 2);
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote WHERE title = 'Twin 2'")), 1);
    // Two separate objects in two contexts, yet both stand for one stored row.
    EXPECT_TRUE(twin->isSameRecord(note));
}

TEST_F(StoreTest, DeleteAndReinsertOfTheSameUniqueValueInOneSaveKeepsTheNewRecord) {
    auto *old = newNote(QStringLiteral("Old"));
    m_context.insert(old);
    m_context.save();

    auto *replacement = newNote(QStringLiteral("Replacement"));
    replacement->setId(old->id());
    auto *other = newNote(QStringLiteral("Other"));
    // The order inside the save matters. If inserts ran first, the replacement would update the
    // old row because the id is equal, and the delete would then remove that row, leaving only
    // "Other". The count of 2 shows that the old row goes first.
    m_context.remove(old);
    m_context.insert(replacement);
    m_context.insert(other);
    m_context.save();

    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote")), 2);
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote WHERE title = 'Replacement'")), 1);
}

// ---- fetching ------------------------------------------------------------------

TEST_F(StoreTest, ContainsFoldsCaseAndAccentsAndTakesWildcardsLiterally) {
    for (const auto *title : {"Café Crème", "100% sure", "under_score", "UNDERSCORE", "plain"}) {
        m_context.insert(newNote(QString::fromUtf8(title)));
    }
    m_context.save();

    // Accents fold on both sides, so "CRÉME" finds "Crème" although the accents differ. The
    // characters % and _ are wildcards in SQL LIKE and must match only themselves here: a plain
    // LIKE would answer all five notes for "%". For the same reason "underscore" finds
    // "UNDERSCORE" but not "under_score". The last search is ordinary text that no title contains.
    const struct {
        const char *search;
        QStringList titles;
    } cases[] = {
        {"cafe creme", {QStringLiteral("Café Crème")}}, {"CRÉME", {QStringLiteral("Café Crème")}},
        {"%", {QStringLiteral("100% sure")}},           {"0%", {QStringLiteral("100% sure")}},
        {"_", {QStringLiteral("under_score")}},         {"r_s", {QStringLiteral("under_score")}},
        {"underscore", {QStringLiteral("UNDERSCORE")}}, {"'; DROP TABLE TestNote; --", {}},
    };
    for (const auto &c : cases) {
        FetchDescriptor fetch{Predicate::contains(QStringLiteral("title"), QString::fromUtf8(c.search)),
                              {{QStringLiteral("title")}}};
        QStringList titles;
        for (auto *note : m_context.fetch<TestNote>(fetch)) {
            titles.append(note->title());
        }
        EXPECT_EQ(titles, c.titles) << c.search;
    }
    // All five notes are still there, so the search text with SQL in it was not run as a
    // statement.
    EXPECT_EQ(m_context.fetchCount<TestNote>(), 5);
}

TEST_F(StoreTest, NullSafePredicates) {
    // Note 0 has neither flag nor tag, note 1 is false and "work", note 2 is true and "home". The
    // titles are these numbers, so the expected lists below name the notes directly.
    const std::optional<bool> flags[] = {std::nullopt, false, true};
    const std::optional<QString> tags[] = {std::nullopt, QStringLiteral("work"), QStringLiteral("home")};
    for (int i = 0; i < 3; ++i) {
        auto *note = newNote(QString::number(i));
        note->setIsTrashed(flags[i]);
        note->setTagName(tags[i]);
        m_context.insert(note);
    }
    m_context.save();

    // Absent values count as "not equal", unlike in SQL, where comparing with NULL gives neither
    // true nor false and the row drops out. So not equal to "work" answers 0 and 2, and negating
    // equals "home" answers 0 and 1. Comparing with an empty QVariant finds the absent ones. In
    // the last case the "and" keeps note 1 alone, and the "or" adds note 2 by its title.
    const struct {
        const char *name;
        Predicate predicate;
        QStringList titles;
    } cases[] = {
        {"is true", Predicate::isTrue(QStringLiteral("isTrashed")), {"2"}},
        {"is not true", Predicate::isNotTrue(QStringLiteral("isTrashed")), {"0", "1"}},
        {"equals value", Predicate::equals(QStringLiteral("tagName"), QStringLiteral("work")), {"1"}},
        {"not equals value",
         Predicate::notEquals(QStringLiteral("tagName"), QStringLiteral("work")),
         {"0", "2"}},
        {"is null", Predicate::isNull(QStringLiteral("tagName")), {"0"}},
        {"equals absent", Predicate::equals(QStringLiteral("isTrashed"), QVariant()), {"0"}},
        {"not of absent comparison",
         !Predicate::equals(QStringLiteral("tagName"), QStringLiteral("home")),
         {"0", "1"}},
        {"and / or",
         (Predicate::isNotTrue(QStringLiteral("isTrashed")) &&
          Predicate::isNotNull(QStringLiteral("tagName"))) ||
             Predicate::equals(QStringLiteral("title"), QStringLiteral("2")),
         {"1", "2"}},
    };
    for (const auto &c : cases) {
        QStringList titles;
        for (auto *note : m_context.fetch<TestNote>({c.predicate, {{QStringLiteral("title")}}})) {
            titles.append(note->title());
        }
        EXPECT_EQ(titles, c.titles) << c.name;
    }
}

TEST_F(StoreTest, SortLimitOffsetAndCount) {
    // title, lastEdited (absent = -1), timestamp
    const struct {
        const char *title;
        qint64 lastEdited;
        qint64 timestamp;
    } rows[] = {{"a", 10, 1}, {"b", 30, 2}, {"c", 20, 3}, {"d", 20, 4},
                {"e", -1, 5}, {"f", 30, 6}, {"g", 5, 7}};
    for (const auto &row : rows) {
        auto *note = newNote(QString::fromLatin1(row.title), row.timestamp);
        if (row.lastEdited >= 0) {
            note->setLastEdited(at(row.lastEdited));
        }
        m_context.insert(note);
    }
    m_context.save();

    // The latest edit comes first and equal edits go by the later timestamp: f and b share 30,
    // with timestamps 6 and 2, then d and c share 20, with 4 and 3. Then follow a with 10 and g
    // with 5. The note without an edit date comes last when descending, which gives "fbdcage".
    const QList<SortDescriptor> byEdit{{QStringLiteral("lastEdited"), SortDescriptor::Descending},
                                       {QStringLiteral("timestamp"), SortDescriptor::Descending}};
    // The offset is applied before the limit: from "fbdcage", skipping 2 and taking 3 gives "dca".
    // An offset works without a limit, and a limit past the end answers what is left.
    const struct {
        std::optional<qint64> limit;
        qint64 offset;
        QString expected;
    } cases[] = {
        {std::nullopt, 0, "fbdcage"}, {3, 0, "fbd"}, {3, 2, "dca"}, {std::nullopt, 5, "ge"}, {10, 6, "e"}};
    for (const auto &c : cases) {
        QString titles;
        for (auto *note : m_context.fetch<TestNote>({Predicate(), byEdit, c.limit, c.offset})) {
            titles += note->title();
        }
        EXPECT_EQ(titles, c.expected) << c.offset;
    }
    EXPECT_EQ(m_context.fetchCount<TestNote>({Predicate::isNotNull(QStringLiteral("lastEdited"))}), 6);
    // A count respects the page as well. Of 7 notes, skipping 5 leaves 2, which is below the limit
    // of 3.
    EXPECT_EQ(m_context.fetchCount<TestNote>({Predicate(), {}, 3, 5}), 2);
}

// Rows of equal sort keys, absent keys and keys another program stored as a
// number with a fraction, as text or as bytes: whether the store reads the
// whole answer or a page of it, and with unsaved changes pending, the order is
// SQLite's (absent first, numbers, text, bytes), ties by insertion, reversed
// after a descending key.
TEST_F(StoreTest, SortOrderOfTiesAndOddValuesIsTheSameForWholeAnswersAndPages) {
    const struct {
        const char *title;
        const char *lastEdited; // as stored
        qint64 timestamp;
    } rows[] = {{"a", "1700000020000", 3},   {"b", "NULL", 4},         {"c", "1700000020000", 1},
                {"d", "1700000020000.5", 9}, {"e", "'2024-01-01'", 9}, {"f", "NULL", 4},
                {"g", "1700000010000", 9},   {"h", "x'00'", 9},        {"i", "1700000020000", 2}};
    for (const auto &row : rows) {
        m_context.insert(newNote(QString::fromLatin1(row.title), row.timestamp));
    }
    m_context.save();
    // The date setter takes only dates, so the odd values have to be written by raw SQL. That also
    // happens behind the back of m_context, whose later fetches must see them.
    for (const auto &row : rows) {
        rawExec(QStringLiteral(R"(UPDATE "TestNote" SET "lastEdited" = %1 WHERE "title" = '%2')")
                    .arg(QString::fromLatin1(row.lastEdited), QString::fromLatin1(row.title)));
    }

    const SortDescriptor editedAscending(QStringLiteral("lastEdited"), SortDescriptor::Ascending);
    const SortDescriptor editedDescending(QStringLiteral("lastEdited"), SortDescriptor::Descending);
    const SortDescriptor timeAscending(QStringLiteral("timestamp"), SortDescriptor::Ascending);
    // Ascending, the absent b and f come first, then g, then the equal a, c, i in order of
    // insertion, then d, which is half a millisecond later, then the text e and the bytes h.
    // Descending is the exact reverse, ties included. With an ascending timestamp after it, c, i,
    // a go by 1, 2, 3, while b and f tie on both keys. The last key is ascending there, so they
    // stay in order of insertion.
    const struct {
        const char *name;
        QList<SortDescriptor> sortBy;
        Predicate predicate;
        QString expected;
    } cases[] = {
        {"ascending", {editedAscending}, Predicate(), "bfgacideh"},
        {"descending", {editedDescending}, Predicate(), "hedicagfb"},
        {"descending, then ascending", {editedDescending, timeAscending}, Predicate(), "hedciagbf"},
        {"filtered",
         {editedDescending},
         Predicate::notEquals(QStringLiteral("title"), QStringLiteral("c")),
         "hediagfb"},
    };
    const auto titles = [](const QList<TestNote *> &notes) {
        QString text;
        for (auto *note : notes) {
            text += note->title();
        }
        return text;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString &expected = c.expected;
        // The whole answer twice (read, then remembered), and a page as large as it.
        EXPECT_EQ(titles(m_context.fetch<TestNote>({c.predicate, c.sortBy})), expected);
        EXPECT_EQ(titles(m_context.fetch<TestNote>({c.predicate, c.sortBy})), expected);
        // The limit of 100 is above the 9 rows, so the page holds the same notes as the whole
        // answer, but the request takes the form of a page.
        EXPECT_EQ(titles(m_context.fetch<TestNote>({c.predicate, c.sortBy, 100, 0})), expected);
        // In a fresh context on another container, as a library opened anew reads it.
        StoreContext fresh(openContainer());
        EXPECT_EQ(titles(fresh.fetch<TestNote>({c.predicate, c.sortBy})), expected);
    }

    // An unsaved note tied with three saved ones comes after them, as if saved.
    auto *pending = newNote(QStringLiteral("j"), 9);
    // The same date as a, c and i. The new note counts as inserted last, and a descending key
    // reverses ties, so j stands just before i and the tied group reads "jica".
    pending->setLastEdited(QDateTime::fromMSecsSinceEpoch(1'700'000'020'000, Qt::UTC));
    m_context.insert(pending);
    EXPECT_EQ(titles(m_context.fetch<TestNote>({Predicate(), {editedDescending}})),
              QStringLiteral("hedjicagfb"));
    EXPECT_EQ(titles(m_context.fetch<TestNote>({Predicate(), {editedDescending}, 100, 0})),
              QStringLiteral("hedjicagfb"));
    m_context.rollback();
}

TEST_F(StoreTest, LocalizedSortRunsInMemory) {
    const QLocale previous;
    // The default locale is shared by the whole process and decides how the localized sort
    // compares. The guard below puts the old one back on every way out of the test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    for (const auto *name : {"b", "Ängel", "a", "Zeta", "10", "9"}) {
        m_context.insert(newNote(QString::fromUtf8(name)));
    }
    m_context.save();
    QStringList titles;
    // The third value of the sort descriptor asks for the localized order. German order with
    // digits read as numbers is 9, 10, a, Ängel, b, Zeta, and skipping 1 and taking 4 gives the
    // expected list. By bytes the order would be 10, 9, Zeta, a, b, Ängel, so the page can be cut
    // only after the sort in memory.
    for (auto *note : m_context.fetch<TestNote>(
             {Predicate(), {{QStringLiteral("title"), SortDescriptor::Ascending, true}}, 4, 1})) {
        titles.append(note->title());
    }
    EXPECT_EQ(titles, (QStringList{"10", "a", QString::fromUtf8("Ängel"), "b"}));
}

TEST_F(StoreTest, ListFetchesNeverReadExternalBytes) {
    auto *note = newNote(QStringLiteral("Rich"));
    note->setRichTextData(QByteArray(100'000, 'r'));
    m_context.insert(note);
    m_context.save();

    QStringList statements;
    auto container = openContainer();
    container->setStatementObserver([&](const QString &sql) { statements.append(sql); });
    StoreContext other(container);
    auto notes = other.fetch<TestNote>();
    other.fetchCount<TestNote>();
    ASSERT_EQ(notes.size(), 1);
    // The rich text is kept in a table of its own, and the entity gives its name for the field.
    // Looking for that name in the recorded statements shows whether the bytes were read.
    const auto side = TestNote::entityDescriptor().sideTable(TestNote::richTextDataField);
    EXPECT_FALSE(statements.join(u'\n').contains(side));
    // The first use of the field loads it, with one statement. The second use, below, is answered
    // from memory.
    EXPECT_EQ(notes[0]->richTextData()->size(), 100'000);
    EXPECT_EQ(statements.filter(side).size(), 1);
    notes[0]->richTextData(); // loaded once
    EXPECT_EQ(statements.filter(side).size(), 1);
}

TEST_F(StoreTest, FetchSeesThisContextsPendingChanges) {
    auto *saved = newNote(QStringLiteral("saved"));
    m_context.insert(saved);
    m_context.save();

    auto *pending = newNote(QStringLiteral("pending"));
    m_context.insert(pending);
    m_context.remove(saved);
    // The fetch puts the stored rows together with the context's own changes: the removed note is
    // left out although its row still exists, and the new one is in although it has no row.
    EXPECT_EQ(m_context.fetch<TestNote>(), QList<TestNote *>{pending});
    EXPECT_EQ(m_context.fetchCount<TestNote>(), 1);
    // Nothing reached the file.
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote WHERE title = 'saved'")), 1);
    EXPECT_EQ(rawCount(QStringLiteral("SELECT COUNT(*) FROM TestNote WHERE title = 'pending'")), 0);
    // The key is given out by the database when the row is written, so it is 0 until the first
    // save.
    EXPECT_EQ(pending->primaryKey(), 0);
}

TEST_F(StoreTest, SaveIsSeenByAnotherContainerOnTheSameFile) {
    auto *note = newNote(QStringLiteral("Before"));
    m_context.insert(note);
    m_context.save();

    StoreContext other(openContainer());
    auto *seen = other.fetch<TestNote>().value(0);
    ASSERT_TRUE(seen);
    // The two objects live in different containers, so they can be matched only by the record they
    // stand for, not by pointer.
    EXPECT_TRUE(seen->isSameRecord(note));
    auto *editedElsewhere = newNote(QStringLiteral("Other"));
    other.insert(editedElsewhere);

    note->setTitle(QStringLiteral("After"));
    m_context.insert(newNote(QStringLiteral("Added")));
    m_context.save();

    QSignalSpy titleChanged(seen, &TestNote::titleChanged);
    EXPECT_EQ(other.fetchCount<TestNote>(), 3); // two saved here, one pending there
    // The result is not used. Fetching again brings the objects this context already holds up to
    // date, and it signals the fields that changed.
    other.fetch<TestNote>();
    EXPECT_EQ(seen->title(), QStringLiteral("After"));
    EXPECT_EQ(titleChanged.count(), 1);

    // An object with unsaved changes keeps them when fetched again.
    seen->setTitle(QStringLiteral("Mine"));
    note->setTitle(QStringLiteral("Theirs"));
    m_context.save();
    // The stored title is now "Theirs", but this object has an unsaved edit of its own. Refreshing
    // it would throw that edit away without a word.
    other.fetch<TestNote>();
    EXPECT_EQ(seen->title(), QStringLiteral("Mine"));
}

// A watcher hears its object's change signals through the context, whatever
// makes them, and only its object's; an object outside any context is heard
// on its own signals, once, also after it joins one.
TEST_F(StoreTest, AWatcherHearsItsObjectsChangesFromEverySource) {
    auto *note = newNote(QStringLiteral("Before"));
    auto *other = newNote(QStringLiteral("Other"));
    m_context.insert(note);
    m_context.insert(other);
    m_context.save();
    StoreContext elsewhere(openContainer());

    QStringList titles;
    int any = 0;
    StoreObjectWatcher watcher(note);
    // The callback reads the title while the signal is being delivered, so the expected lists
    // below also show that the new value is in place before the signal goes out.
    watcher.on(&TestNote::titleChanged, [&] { titles << note->title(); });
    watcher.onAny([&] { ++any; });
    // What the note itself emits, to compare with.
    std::vector<std::unique_ptr<QSignalSpy>> emitted;
    const QMetaObject *meta = note->metaObject();
    // Starts after the methods of StoreObject and its bases, so only signals declared by the
    // classes below it are spied on. General ones, such as QObject's destroyed, would not belong
    // in the comparison.
    for (int i = StoreObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal) {
            emitted.push_back(std::make_unique<QSignalSpy>(note, meta->method(i)));
        }
    }

    // The steps build on each other. Nothing is saved before the rollback, so it undoes the title,
    // the pin and the other note's title, and "Before" is heard. The save in the other container
    // changes the file only; the watcher hears "Theirs" when this context fetches and refreshes
    // its note.
    const struct {
        const char *name;
        std::function<void()> change;
        QStringList titles;
        bool heard;
    } steps[] = {
        {"a setter", [&] { note->setTitle(QStringLiteral("Edited")); }, {"Edited"}, true},
        {"the same value again", [&] { note->setTitle(QStringLiteral("Edited")); }, {}, false},
        {"another field", [&] { note->setIsPinned(true); }, {}, true},
        {"another object", [&] { other->setTitle(QStringLiteral("Changed")); }, {}, false},
        {"a rollback", [&] { m_context.rollback(); }, {"Before"}, true},
        {"a save elsewhere, fetched again",
         [&] {
             for (auto *seen : elsewhere.fetch<TestNote>()) {
                 if (seen->isSameRecord(note)) {
                     seen->setTitle(QStringLiteral("Theirs"));
                 }
             }
             elsewhere.save();
             m_context.fetch<TestNote>();
         },
         {"Theirs"}, true},
        {"a relation", [&] { note->appendTask(newTask(QStringLiteral("Task"))); }, {}, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        titles.clear();
        any = 0;
        for (auto &spy : emitted) {
            spy->clear();
        }
        step.change();
        EXPECT_EQ(titles, step.titles);
        EXPECT_EQ(any > 0, step.heard);
        int total = 0;
        for (auto &spy : emitted) {
            total += int(spy->count());
        }
        // onAny must run once for each signal the note emitted. A higher number would mean a
        // change heard twice, a lower one a change missed.
        EXPECT_EQ(any, total);
    }

    auto *loose = newNote(QStringLiteral("Loose"));
    int looseTitles = 0;
    {
        StoreObjectWatcher looseWatcher(loose);
        looseWatcher.on(&TestNote::titleChanged, [&] { ++looseTitles; });
        loose->setTitle(QStringLiteral("Still loose"));
        EXPECT_EQ(looseTitles, 1);
        // The watcher began on the object's own signals, and now the object has a context that
        // passes its changes on too. The next edit must bring the count to 2; hearing it both ways
        // would give 3.
        m_context.insert(loose);
        loose->setTitle(QStringLiteral("Inserted"));
        EXPECT_EQ(looseTitles, 2);
    }
    // A watcher gone hears nothing more.
    loose->setTitle(QStringLiteral("Unwatched"));
    EXPECT_EQ(looseTitles, 2);
}

// Statements are kept prepared between uses: none may hold a read open, be
// reset under a reader further up the stack, or outlive the table it reads.
TEST_F(StoreTest, KeptStatementsSeeNewSavesSurviveNestedUseAndFollowSchemaChanges) {
    for (int i = 0; i < 5; ++i) {
        m_context.insert(newNote(QStringLiteral("note %1").arg(i), i));
    }
    m_context.save();
    const FetchDescriptor byTime(Predicate(), {SortDescriptor(QStringLiteral("timestamp"))});
    const auto notes = m_context.fetch<TestNote>(byTime);
    ASSERT_EQ(notes.size(), 5);
    // Reads one record by its id, a query that has its answer after the first row. A statement
    // left standing there would keep its read open and hold this connection to an old view of the
    // file.
    ASSERT_NE(
        m_context.fetch<TestNote>(FetchDescriptor(Predicate::equals(QStringLiteral("id"), notes[0]->id())))
            .value(0),
        nullptr);

    // Single-row reads (a count, one record) left no read open: saves through
    // another connection are seen at once.
    StoreContext other(openContainer());
    // Gives the 5 notes new titles and adds a sixth from another container. The objects in
    // m_context still have their old titles at this point, which the nested fetch below relies on.
    for (auto *seen : other.fetch<TestNote>(byTime)) {
        seen->setTitle(seen->title() + QStringLiteral(" edited"));
    }
    other.insert(newNote(QStringLiteral("added elsewhere"), 99));
    other.save();
    EXPECT_EQ(m_context.fetchCount<TestNote>(), 6);
    EXPECT_EQ(rawCount(QStringLiteral(R"(SELECT COUNT(*) FROM "TestNote")")), 6);

    // A change signal fetching the same thing while the outer fetch still
    // reads its rows: both answer every row.
    QList<qsizetype> nested;
    // The next fetch finds 5 changed titles and signals each of them while it is still at work.
    // Every signal starts the same query again, so one statement text is in use at two levels of
    // the stack.
    for (auto *note : notes) {
        QObject::connect(note, &TestNote::titleChanged, &m_context,
                         [&] { nested.append(m_context.fetch<TestNote>(byTime).size()); });
    }
    const auto again = m_context.fetch<TestNote>(byTime);
    EXPECT_EQ(again.size(), 6);
    // The first 5 results are the very objects fetched earlier, refreshed in place. The sixth note
    // has timestamp 99 and sorts last.
    EXPECT_EQ(again.mid(0, 5), notes);
    // Five entries of 6 each: one nested fetch for every changed title, and each of them saw all
    // six notes.
    EXPECT_EQ(nested, QList<qsizetype>(5, 6));
    EXPECT_EQ(notes[4]->title(), QStringLiteral("note 4 edited"));

    // The table goes away and comes back: reads fail while it is gone, then work again.
    m_container->execute(QStringLiteral(R"(ALTER TABLE "TestNote" RENAME TO "Elsewhere")"), {},
                         StoreError::Kind::Save);
    // The prepared statement for this query still exists, but its table has gone. The fetch must
    // report an error and not answer from the statement or from remembered rows.
    EXPECT_THROW(m_context.fetch<TestNote>(byTime), StoreError);
    EXPECT_THROW(m_context.fetchCount<TestNote>(), StoreError);
    m_container->execute(QStringLiteral(R"(ALTER TABLE "Elsewhere" RENAME TO "TestNote")"), {},
                         StoreError::Kind::Save);
    EXPECT_EQ(m_context.fetch<TestNote>(byTime).size(), 6);
    EXPECT_EQ(m_context.fetchCount<TestNote>(), 6);
}

// A read repeated with nothing written since answers without going to the
// file; a write by anyone in between is seen by the next read.
TEST_F(StoreTest, RepeatedReadsSeeEveryWriteInBetween) {
    // All four tasks hang on this note, so deleting it in the last step must empty the task list
    // too. Its timestamp of 100 keeps it at the end of every note list.
    auto *parent = newNote(QStringLiteral("parent"), 100);
    m_context.insert(parent);
    for (int i = 0; i < 4; ++i) {
        m_context.insert(newNote(QStringLiteral("note %1").arg(i), i));
        parent->appendTask(newTask(QStringLiteral("task %1").arg(i)));
    }
    m_context.save();
    auto elsewhere = openContainer();
    // Two kinds of outsider: this context shares m_container, while the next one has its own
    // connection to the file. Writes from either must be noticed.
    StoreContext sameContainer(m_container);
    StoreContext otherContainer(elsewhere);

    const FetchDescriptor notesByTime(Predicate::isNotTrue(QStringLiteral("isPinned")),
                                      {SortDescriptor(QStringLiteral("timestamp"))});
    const FetchDescriptor tasksByTitle(Predicate(), {SortDescriptor(QStringLiteral("title"))});
    const auto titles = [](const auto &objects) {
        QStringList out;
        for (const auto *object : objects) {
            out.append(object->title());
        }
        return out;
    };
    const auto renameIn = [&](StoreContext &context, const QString &from, const QString &to) {
        for (auto *note : context.fetch<TestNote>()) {
            if (note->title() == from) {
                note->setTitle(to);
            }
        }
        context.save();
    };
    const auto deleteTaskIn = [&](StoreContext &context, const QString &title) {
        for (auto *task : context.fetch<TestTask>()) {
            if (task->title() == title) {
                context.remove(task);
            }
        }
        context.save();
    };

    QStringList statements;
    m_container->setStatementObserver([&](const QString &sql) { statements.append(sql); });
    // Counts only statements that read an entity table. The store may still run others, for
    // example to find out whether the file has changed.
    const auto readsFromTables = [&] {
        return statements.filter(QStringLiteral("FROM \"Test")).size();
    };
    // These three reads fill whatever the store remembers. The recorded statements are then
    // cleared, so the repeated reads start from zero and must add no table read.
    titles(m_context.fetch<TestNote>(notesByTime));
    titles(m_context.fetch<TestTask>(tasksByTitle));
    m_context.fetchCount<TestTask>();
    statements.clear();
    EXPECT_EQ(titles(m_context.fetch<TestNote>(notesByTime)),
              QStringList({"note 0", "note 1", "note 2", "note 3", "parent"}));
    EXPECT_EQ(titles(m_context.fetch<TestTask>(tasksByTitle)),
              QStringList({"task 0", "task 1", "task 2", "task 3"}));
    EXPECT_EQ(m_context.fetchCount<TestTask>(), 4);
    EXPECT_EQ(readsFromTables(), 0) << statements.join(u'\n').toStdString();

    // The writers run one after another on the same file, so each expected list holds the effects
    // of all writers before it. Both lists and the count are checked after every write, also where
    // only one of the tables was touched.
    struct Writer {
        const char *name;
        std::function<void()> write;
        QStringList notes; // after the write
        QStringList tasks;
    };
    const QStringList allTasks{"task 0", "task 1", "task 2", "task 3"};
    const QList<Writer> writers{
        {"this context", [&] { renameIn(m_context, "note 0", "zero"); },
         {"zero", "note 1", "note 2", "note 3", "parent"}, allTasks},
        {"another context on the same container", [&] { renameIn(sameContainer, "note 1", "one"); },
         {"zero", "one", "note 2", "note 3", "parent"}, allTasks},
        {"an insert there",
         [&] {
             sameContainer.insert(newNote(QStringLiteral("four"), 50));
             sameContainer.save();
         },
         {"zero", "one", "note 2", "note 3", "four", "parent"}, allTasks},
        {"a note leaving the list there",
         [&] {
             for (auto *note : sameContainer.fetch<TestNote>()) {
                 // Only "note 2" gets the pin. It no longer meets the filter and leaves the list,
                 // although the row itself still exists.
                 note->setIsPinned(note->title() == QStringLiteral("note 2"));
             }
             sameContainer.save();
         },
         {"zero", "one", "note 3", "four", "parent"}, allTasks},
        {"another container on the file", [&] { renameIn(otherContainer, "note 3", "three"); },
         {"zero", "one", "three", "four", "parent"}, allTasks},
        {"another program", [&] { rawExec(R"(UPDATE "TestNote" SET "isPinned" = 1 WHERE "title" = 'four')"); },
         {"zero", "one", "three", "parent"}, allTasks},
        {"a statement through the container",
         [&] {
             // Goes past the contexts, straight to SQL on the container. No object changes, so the
             // store has to notice the write itself. The renamed task moves from first to last
             // place, as the tasks are sorted by title.
             m_container->execute(
                 QStringLiteral(R"(UPDATE "TestTask" SET "title" = 'task 9' WHERE "title" = 'task 0')"), {},
                 StoreError::Kind::Save);
         },
         {"zero", "one", "three", "parent"}, {"task 1", "task 2", "task 3", "task 9"}},
        {"a delete in another context", [&] { deleteTaskIn(sameContainer, "task 1"); },
         {"zero", "one", "three", "parent"}, {"task 2", "task 3", "task 9"}},
        {"a delete in another container", [&] { deleteTaskIn(otherContainer, "task 2"); },
         {"zero", "one", "three", "parent"}, {"task 3", "task 9"}},
        {"the parent's delete",
         [&] {
             sameContainer.remove(sameContainer
                                      .fetch<TestNote>(FetchDescriptor(
                                          Predicate::equals(QStringLiteral("title"), QStringLiteral("parent"))))
                                      .value(0));
             sameContainer.save();
         },
         {"zero", "one", "three"}, {}},
    };
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.name);
        writer.write();
        EXPECT_EQ(titles(m_context.fetch<TestNote>(notesByTime)), writer.notes);
        EXPECT_EQ(titles(m_context.fetch<TestTask>(tasksByTitle)), writer.tasks);
        EXPECT_EQ(m_context.fetchCount<TestTask>(), writer.tasks.size());
    }
    // The callback holds a reference to the local list of statements, while the container belongs
    // to the fixture and outlives this function. It has to be taken out before the list is gone.
    m_container->setStatementObserver({});
}

TEST_F(StoreTest, FilterByRelatedTestsTargetsByKeyThroughEveryWrite) {
    QHash<QString, TestNote *> notes;
    QList<TestTask *> tasks;
    for (const QString &title : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        auto *note = newNote(title);
        note->setIsTrashed(title == QStringLiteral("B"));
        auto *task = newTask(title.toLower());
        note->appendTask(task);
        m_context.insert(note);
    }
    m_context.insert(newTask(QStringLiteral("orphan")));
    m_context.save();

    // A fresh context filters its tasks without loading a single note.
    StoreContext reader(m_container);
    const FetchDescriptor byTitleDescending(Predicate(),
                                            {SortDescriptor(QStringLiteral("title"), SortDescriptor::Descending)});
    // Sorted descending the tasks are orphan, c, b, a. The filter keeps that order and drops two
    // of them: b, because its note is trashed, and the orphan, because it has no note to test.
    tasks = reader.fetch<TestTask>(byTitleDescending);
    const Predicate open = Predicate::isNotTrue(QStringLiteral("isTrashed"));
    const auto titles = [](const QList<TestTask *> &objects) {
        QStringList out;
        for (const auto *task : objects) {
            out.append(task->title());
        }
        return out;
    };
    EXPECT_EQ(titles(reader.filterByRelated(tasks, QStringLiteral("note"), open)), QStringList({"c", "a"}));
    // The context has no TestNote among its QObject children after the filter, so the notes were
    // tested without being loaded as objects.
    EXPECT_TRUE(reader.findChildren<TestNote *>().isEmpty());
    for (auto *note : reader.fetch<TestNote>()) {
        notes.insert(note->title(), note);
    }

    StoreContext sameContainer(m_container);
    const auto noteIn = [](StoreContext &context, const QString &title) {
        return context.fetch<TestNote>(FetchDescriptor(Predicate::equals(QStringLiteral("title"), title))).value(0);
    };
    const auto trashIn = [&](StoreContext &context, const QString &title, bool trashed) {
        noteIn(context, title)->setIsTrashed(trashed);
        context.save();
    };
    struct Step {
        const char *name;
        std::function<void()> write;
        QStringList kept; // after the write
    };
    // Every step starts from the state the last one left. A new task goes to the end of the input
    // list, so d stays last although the titles were sorted descending. Setting isDeleted to NULL
    // makes C open again, as an absent flag counts as not true. After A is deleted elsewhere, its
    // task is still in the input list and has to be left out of the answer.
    const QList<Step> steps{
        {"an unsaved change here", [&] { notes[QStringLiteral("A")]->setIsTrashed(true); }, {"c"}},
        {"its rollback", [&] { reader.rollback(); }, {"c", "a"}},
        {"an unsaved new note here",
         [&] {
             auto *note = newNote(QStringLiteral("D"));
             auto *task = newTask(QStringLiteral("d"));
             note->appendTask(task);
             reader.insert(note);
             tasks.append(task);
         },
         {"c", "a", "d"}},
        {"its save", [&] { reader.save(); }, {"c", "a", "d"}},
        {"a save here", [&] {
             notes[QStringLiteral("B")]->setIsTrashed(false);
             reader.save();
         },
         {"c", "b", "a", "d"}},
        {"a save in another context", [&] { trashIn(sameContainer, QStringLiteral("C"), true); }, {"b", "a", "d"}},
        {"another program", [&] { rawExec(R"(UPDATE "TestNote" SET "isDeleted" = NULL WHERE "title" = 'C')"); },
         {"c", "b", "a", "d"}},
        {"a note's delete in another context",
         [&] {
             sameContainer.remove(noteIn(sameContainer, QStringLiteral("A")));
             sameContainer.save();
         },
         {"c", "b", "d"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        EXPECT_EQ(titles(reader.filterByRelated(tasks, QStringLiteral("note"), open)), step.kept);
        // Asked again with nothing written in between: the same answer.
        EXPECT_EQ(titles(reader.filterByRelated(tasks, QStringLiteral("note"), open)), step.kept);
    }
}

TEST_F(StoreTest, LiveQueryModelRefetchesAfterSavesElsewhere) {
    // The model watches through m_context while every write comes from another container. Nothing
    // asks the model to refresh, and no event loop runs between a save and the checks, so the rows
    // must be right as soon as save returns.
    LiveQueryModel model(&m_context, TestNote::entityDescriptor(),
                         {Predicate::isNotTrue(QStringLiteral("isTrashed")), {{QStringLiteral("title")}}});
    // Checks each row change the model announces against its real content and ends the run at the
    // first mismatch. It has to be attached before the first change to see them all.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.count(), 0);

    StoreContext other(openContainer());
    other.insert(newNote(QStringLiteral("b")));
    other.insert(newNote(QStringLiteral("a")));
    other.save();
    ASSERT_EQ(model.count(), 2);
    // Each field has a role of its own, counted up from FirstFieldRole by the field's index. The
    // role's name is the field's name, which is how a view refers to it.
    const int titleRole = LiveQueryModel::FirstFieldRole + int(TestNote::titleField);
    EXPECT_EQ(model.roleNames().value(titleRole), "title");
    EXPECT_EQ(model.data(model.index(0), titleRole).toString(), QStringLiteral("a"));

    auto *trashed =
        other.fetch<TestNote>({Predicate::equals(QStringLiteral("title"), QStringLiteral("a"))}).value(0);
    // The note is changed, not deleted, but it no longer meets the model's filter. Its row has to
    // go, and "b" moves up to index 0.
    trashed->setIsTrashed(true);
    other.save();
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.data(model.index(0), titleRole).toString(), QStringLiteral("b"));
}

} // namespace
