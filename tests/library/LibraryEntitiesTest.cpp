/*
 * Checks how the library's records are kept in their SQLite files: table and column names,
 * indexes, field values, relations and the craft catalogue. Most tests write through one
 * StoreContext, save, and then look through a newly opened one, so that what they compare has
 * passed through the store and not just through the objects in memory. Where the stored form
 * itself matters, a plain Qt SQL connection reads or changes the file beside the store. Account
 * records and craft types live in two separate files, so a test must open the one that belongs to
 * its entity.
 */
#include "LibraryStoreFixture.h"
#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "library/Craft.h"
#include "library/CraftType.h"
#include "library/DictationRecord.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

using namespace Store;

namespace {

// Runs `sql` on a connection of its own, as another program reading the file
// would, and answers the first column of every row as text.
QStringList rawColumn(const QString &path, const QString &sql) {
    // A statement that fails and one that yields no rows both give an empty list. That also lets
    // callers run statements such as DROP INDEX through here and ignore the answer.
    QStringList rows;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        if (query.exec(sql)) {
            while (query.next()) {
                rows.append(query.value(0).toString());
            }
        }
    }
    // Qt wants no live QSqlDatabase or QSqlQuery on a connection when it is removed. The block
    // above ends their lifetime first; without it Qt warns that the connection is still in use,
    // and the name "raw" could not be reused cleanly by the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return rows;
}

// A value of the attribute's kind that differs from field to field, so that
// two fields swapped on the way to the file would show.
QVariant sampleValue(const AttributeDescriptor &attribute, int index) {
    // The index is the field's position in its entity. For index 3 a date lies 3 seconds after the
    // base, a double is 3.25 and an integer is 2^40 + 3. Text takes the attribute's name instead,
    // and a flag only tells even positions from odd ones.
    switch (attribute.kind) {
    case Kind::Uuid:
        return QVariant::fromValue(QUuid::createUuid());
    case Kind::Text:
        return QStringLiteral("Wörk ✓ %1").arg(attribute.name);
    case Kind::Date:
        // The odd 123 milliseconds would be lost if dates were stored in whole seconds, and the
        // comparison after reading would fail.
        return QDateTime::fromMSecsSinceEpoch(1'700'000'000'123 + index * 1000, Qt::UTC);
    case Kind::Double:
        return index + 0.25;
    case Kind::Int64:
        // 2^40 does not fit in 32 bits, so a column or conversion that narrows the number shows
        // up.
        return (qint64(1) << 40) + index;
    case Kind::Bool:
        return index % 2 == 0; // some optional flags present and false
    case Kind::Bytes:
        // The length 3 is given because the first byte is zero and a plain C string would end
        // there. The zero and 0xff bytes also show whether the data is treated as text on the way.
        return QByteArray("\x00\x01\xff", 3) + QByteArray::number(index);
    }
    return {};
}

// Gives the position of the first attribute flagged Unique, or -1 when the entity has none. The
// round trip test uses it to find a record again.
int uniqueAttribute(const EntityDescriptor &entity) {
    for (int i = 0; i < entity.attributes().size(); ++i) {
        if (entity.attributes()[i].flags & Unique) {
            return i;
        }
    }
    return -1;
}

} // namespace

TEST_F(LibraryStoreTest, StoredTablesAndColumnsKeepTheirNames) {
    openAccount();
    openCatalogue();
    // Column names in order; "?" marks a column that may hold no value. Row keys
    // and relation keys of the store itself are left out.
    const struct {
        QString path;
        QString table;
        QString columns;
    } cases[] = {
        {accountPath(), QStringLiteral("Note"),
         QStringLiteral(
             "id title timestamp lastEdited? localAudioPath? serverAudioUrl? serverNoteId? summary text "
             "transcriptionJson? audioLength isPinned isLocked? isDeleted? isUploading? "
             "isUploadFailed? deletedAt? processingStatus? tagName? tagId? isPublished? "
             "publishedExpiresAt? viewOnce? publishedUrl? isPasswordProtected? localAudioLength?")},
        {accountPath(), QStringLiteral("NoteTask"),
         QStringLiteral(
             "id serverTaskId? title taskDescription timestamp reminderTime? repeatRate isCompleted?")},
        {accountPath(), QStringLiteral("Craft"),
         QStringLiteral("id serverCraftId? craftType craftText createdAt? updatedAt? timestamp")},
        {accountPath(), QStringLiteral("NoteAttachment"),
         QStringLiteral("id serverMediaId? serverNoteId? fileName fileUrl? mimeType fileSize createdAt "
                        "localFilePath?")},
        {accountPath(), QStringLiteral("AIConversation"),
         QStringLiteral("id serverId? noteId? noteTitle? title lastMessage messageCount isStarred isArchived "
                        "isDeleted lastMessageAt? createdAt messagesSyncedAt?")},
        {accountPath(), QStringLiteral("AIMessage"),
         QStringLiteral("id serverId? role message citationsJson? status feedback? isDeleted createdAt")},
        {accountPath(), QStringLiteral("dictations"),
         QStringLiteral(
             "localID serverID? status text? cleanedText? displayText smartFormattingApplied? language "
             "durationInSeconds totalWordsCount? recordingID? recordingURI? providerID? "
             "providerSlug? createdAt destinationApp? destinationBundleID? destinationDomain?")},
        {cataloguePath(), QStringLiteral("CraftType"),
         QStringLiteral("id slug name isActive craftDescription? iconUrl?")},
    };
    // The columns are compared as one joined string, so a changed order fails just like a renamed,
    // added or missing column. A table that does not exist yields no rows and therefore an empty
    // string, which matches no case.
    for (const auto &c : cases) {
        QStringList columns;
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("info"));
            db.setDatabaseName(c.path);
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(c.table));
            while (query.next()) {
                const QString name = query.value(1).toString();
                // Columns ending in "__fold" are skipped along with the keys, so adding or
                // dropping one does not affect this test.
                if (name == QLatin1String("pk") || name.endsWith(QLatin1String("_pk")) ||
                    name.endsWith(QLatin1String("__fold"))) {
                    continue;
                }
                columns.append(query.value(3).toInt() ? name : name + QLatin1Char('?'));
            }
        }
        // Same rule as in rawColumn: the handles have to go out of scope before the connection is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("info"));
        EXPECT_EQ(columns.join(u' '), c.columns) << c.table.toStdString();
    }

    // The rich text lives in a table of its own, not in the note row.
    EXPECT_EQ(rawColumn(accountPath(),
                        QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Note__richTextData'")),
              QStringList{QStringLiteral("Note__richTextData")});
    // The catalogue holds craft types alone; the account file none.
    EXPECT_TRUE(
        rawColumn(cataloguePath(), QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Note'"))
            .isEmpty());
    EXPECT_TRUE(
        rawColumn(accountPath(), QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'CraftType'"))
            .isEmpty());
    // Both files carry schema version 1. A change to the stored layout that raises the number has
    // to be reflected here.
    for (const QString &path : {accountPath(), cataloguePath()}) {
        EXPECT_EQ(rawColumn(path, QStringLiteral("PRAGMA user_version")), QStringList{QStringLiteral("1")});
    }
}

TEST_F(LibraryStoreTest, ALibraryWithoutTheHomeIndexesGetsThemAndKeepsItsRecords) {
    {
        // The block closes this context and container before the indexes are dropped from outside,
        // and makes the later openAccount a real reopening.
        auto container = openAccount();
        StoreContext context(container);
        auto *note = newNote(QStringLiteral("Kept"));
        auto *task = new NoteTask;
        task->setId(QUuid::createUuid());
        task->setTitle(QStringLiteral("Call back"));
        task->setTimestamp(at(5));
        note->appendTask(task);
        context.insert(note);
        context.save();
    }
    const QString indexes = QStringLiteral(
        "SELECT name FROM sqlite_master WHERE name IN ('Note__isTrashed_isLocked', 'NoteTask__timestamp') "
        "ORDER BY name");
    // SQLite orders these names by byte value, and "T" (84) comes before "_" (95). That is why
    // NoteTask__timestamp stands ahead of Note__isTrashed_isLocked.
    const QStringList made{QStringLiteral("NoteTask__timestamp"), QStringLiteral("Note__isTrashed_isLocked")};
    ASSERT_EQ(rawColumn(accountPath(), indexes), made);
    // A library written before those indexes existed.
    rawColumn(accountPath(), QStringLiteral("DROP INDEX \"Note__isTrashed_isLocked\""));
    rawColumn(accountPath(), QStringLiteral("DROP INDEX \"NoteTask__timestamp\""));
    // Confirms that the drops took effect. Without this check the test could pass with the old
    // indexes still in place.
    ASSERT_TRUE(rawColumn(accountPath(), indexes).isEmpty());

    auto container = openAccount();
    // Opening alone must bring the indexes back; nothing has been fetched or saved yet.
    EXPECT_EQ(rawColumn(accountPath(), indexes), made);
    StoreContext context(container);
    const auto tasks = context.fetch<NoteTask>();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0]->title(), QStringLiteral("Call back"));
    // The link from task to note has to survive as well, not just the two rows.
    ASSERT_NE(tasks[0]->note(), nullptr);
    EXPECT_EQ(tasks[0]->note()->title(), QStringLiteral("Kept"));
    // The version stays at 1, so the missing indexes are added without counting as a new schema
    // version.
    EXPECT_EQ(rawColumn(accountPath(), QStringLiteral("PRAGMA user_version")), QStringList{QStringLiteral("1")});
}

// Works through the entity descriptors instead of the typed setters, so a field added to one of
// these entities is covered without a change here. A new entity needs a row in the table.
TEST_F(LibraryStoreTest, EveryFieldRoundTripsThroughTheFileAndAbsentStaysAbsent) {
    const struct {
        const EntityDescriptor &entity;
        bool catalogue;
    } cases[] = {
        {Note::entityDescriptor(), false},
        {NoteTask::entityDescriptor(), false},
        {Craft::entityDescriptor(), false},
        {NoteAttachment::entityDescriptor(), false},
        {AIConversation::entityDescriptor(), false},
        {AIMessage::entityDescriptor(), false},
        {DictationRecord::entityDescriptor(), false},
        {CraftType::entityDescriptor(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entity.name().toStdString());
        const auto open = [&] {
            return c.catalogue ? openCatalogue() : openAccount();
        };
        const int key = uniqueAttribute(c.entity);
        // A failed ASSERT returns from the whole test, so the entities after this one would not be
        // run.
        ASSERT_GE(key, 0);

        // Every field set, and a record with only what a save needs: every
        // optional field must start and stay absent.
        StoreObject *full = c.entity.create();
        StoreObject *bare = c.entity.create();
        for (int i = 0; i < c.entity.attributes().size(); ++i) {
            const auto &attribute = c.entity.attributes()[i];
            // A fresh record must be null in exactly its optional fields; the required ones start
            // with some value.
            EXPECT_EQ(bare->fieldValue(i).isNull(), attribute.optional) << attribute.name.toStdString();
            full->setFieldValue(i, sampleValue(attribute, i));
            // Required ids and dates get a sample on the bare record too. Its other required
            // fields keep what they started with, and its optional ones stay null.
            if (!attribute.optional && (attribute.kind == Kind::Uuid || attribute.kind == Kind::Date)) {
                bare->setFieldValue(i, sampleValue(attribute, i));
            }
        }
        // Index 1000 keeps the two keys apart. With an integer key at position 0, the full record
        // has 2^40 and this one 2^40 + 1000. Equal keys would make the two records compete for one
        // row.
        bare->setFieldValue(key, sampleValue(c.entity.attributes()[key], 1000));

        StoreContext writer(open());
        writer.insert(full);
        writer.insert(bare);
        writer.save();

        StoreContext reader(open());
        for (StoreObject *written : {full, bare}) {
            // Looks each record up by its unique value, so the order in which the store returns
            // rows plays no part.
            const auto found = reader.fetch(
                c.entity, {Predicate::equals(c.entity.attributes()[key].name, written->fieldValue(key))});
            ASSERT_EQ(found.size(), 1);
            for (int i = 0; i < c.entity.attributes().size(); ++i) {
                const QVariant expected = written->fieldValue(i);
                const QVariant actual = found[0]->fieldValue(i);
                EXPECT_EQ(actual, expected) << c.entity.attributes()[i].name.toStdString();
                // Absence is checked apart from equality, so that a null that comes back as an
                // empty or zero value is reported as such.
                EXPECT_EQ(actual.isNull(), expected.isNull()) << c.entity.attributes()[i].name.toStdString();
            }
        }
    }
}

TEST_F(LibraryStoreTest, NewRecordsStartWithoutStatusOrChildLists) {
    // An absent list is not the same as an empty one: the child lists are optionals, and a new
    // note has no value in them at all.
    Note note;
    EXPECT_FALSE(note.processingStatus().has_value());
    EXPECT_FALSE(note.tasks().has_value());
    EXPECT_FALSE(note.crafts().has_value());
    EXPECT_FALSE(note.attachments().has_value());
    AIConversation conversation;
    EXPECT_FALSE(conversation.messages().has_value());
    NoteAttachment attachment;
    EXPECT_FALSE(attachment.localFilePath().has_value());
    EXPECT_EQ(attachment.note(), nullptr);
}

TEST_F(LibraryStoreTest, IsDeletedColumnReadsIntoIsTrashed) {
    StoreContext writer(openAccount());
    writer.insert(newNote(QStringLiteral("Written elsewhere")));
    writer.save();
    // Another writer of the file sets the stored column directly.
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(accountPath());
        db.open();
        QSqlQuery query(db);
        // The table holds a single note, so the UPDATE needs no WHERE. It uses the column name
        // isDeleted, while the code reads the same value through isTrashed.
        ASSERT_TRUE(query.exec(QStringLiteral("UPDATE Note SET isDeleted = 1")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));

    // Opened after the outside change, so the flag has to come from the file and not from the
    // object inserted above.
    StoreContext reader(openAccount());
    const auto notes = reader.fetch<Note>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]->isTrashed(), std::optional<bool>(true));

    notes[0]->setIsTrashed(false);
    reader.save();
    // The way back is checked in the raw column: setting isTrashed to false must store 0 in
    // isDeleted, not null and not in another column.
    EXPECT_EQ(rawColumn(accountPath(), QStringLiteral("SELECT isDeleted FROM Note")),
              QStringList{QStringLiteral("0")});
}

// ---- relations --------------------------------------------------------------------

namespace {

// Sets the fields that are listed as required for NoteTask and leaves the optional ones absent.
// The task is neither inserted nor linked to a note; the caller does that.
NoteTask *newTask(const QString &title) {
    auto *task = new NoteTask;
    task->setId(QUuid::createUuid());
    task->setTitle(title);
    task->setTimestamp(QDateTime::currentDateTimeUtc());
    task->setRepeatRate(QStringLiteral("none"));
    return task;
}

// Like newTask, returns an unlinked object. The craft text is an empty JSON array, since these
// tests only count crafts.
Craft *newCraft(const QString &type) {
    auto *craft = new Craft;
    craft->setId(QUuid::createUuid());
    craft->setCraftType(type);
    craft->setCraftText(QStringLiteral("[]"));
    craft->setTimestamp(QDateTime::currentDateTimeUtc());
    return craft;
}

// The server ids, the file url and the local path stay absent, and so does the note until a test
// links one.
NoteAttachment *newAttachment(const QString &fileName) {
    auto *attachment = new NoteAttachment;
    attachment->setId(QUuid::createUuid());
    attachment->setFileName(fileName);
    attachment->setMimeType(QStringLiteral("application/pdf"));
    attachment->setFileSize(1024);
    attachment->setCreatedAt(QDateTime::currentDateTimeUtc());
    return attachment;
}

// Role comes first and the text second; both are strings, so swapped arguments would still
// compile.
AIMessage *newMessage(const QString &role, const QString &text) {
    auto *message = new AIMessage;
    message->setId(QUuid::createUuid());
    message->setRole(role);
    message->setMessage(text);
    message->setStatus(QStringLiteral("sent"));
    message->setCreatedAt(QDateTime::currentDateTimeUtc());
    return message;
}

} // namespace

TEST_F(LibraryStoreTest, DeletingANoteTakesItsChildrenAndDeletingAChildSparesTheNote) {
    enum class Delete { Note, Task, Craft, Attachment };
    // Each target starts from a new directory and file, so one deletion cannot affect the counts
    // of the next. The trace prints the target as a number: 0 for the note, 1 task, 2 craft, 3
    // attachment.
    for (const auto target : {Delete::Note, Delete::Task, Delete::Craft, Delete::Attachment}) {
        SCOPED_TRACE(int(target));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.store"));
        StoreContext context(StoreContainer::open(path, LibrarySchema::accountSchema()));
        auto *note = newNote(QStringLiteral("Parent"));
        context.insert(note);
        // The children are linked in both ways, through the child's setNote and through the note's
        // append methods. None of them is passed to insert; being linked to an inserted note must
        // be enough for them to be saved.
        auto *task = newTask(QStringLiteral("First"));
        task->setNote(note); // set from the child side
        note->appendTask(newTask(QStringLiteral("Second")));
        note->appendCraft(newCraft(QStringLiteral("flashcards")));
        auto *attachment = newAttachment(QStringLiteral("slides.pdf"));
        note->appendAttachment(attachment); // only the list side is set
        // The other side of the relation is filled in at once, before any save.
        EXPECT_EQ(attachment->note(), note);
        context.save();

        StoreContext reader(StoreContainer::open(path, LibrarySchema::accountSchema()));
        const auto notes = reader.fetch<Note>();
        ASSERT_EQ(notes.size(), 1);
        Note *stored = notes[0];
        // Two tasks, one craft and one attachment must have arrived before anything is deleted, or
        // the counts further down would prove nothing. ASSERT is used because the following lines
        // take the first element of these lists.
        ASSERT_EQ(stored->tasks()->size(), 2);
        ASSERT_EQ(stored->crafts()->size(), 1);
        ASSERT_EQ(stored->attachments()->size(), 1);
        EXPECT_EQ(stored->attachments()->first()->note(), stored);

        switch (target) {
        case Delete::Note:
            reader.remove(stored);
            break;
        case Delete::Task:
            reader.remove(stored->tasks()->first());
            break;
        case Delete::Craft:
            reader.remove(stored->crafts()->first());
            break;
        case Delete::Attachment:
            reader.remove(stored->attachments()->first());
            break;
        }
        reader.save();
        // The note's lists in memory must drop the removed child as well. When the note itself was
        // the target, stored is not touched again after its removal.
        if (target != Delete::Note) {
            EXPECT_EQ(stored->tasks()->size(), target == Delete::Task ? 1 : 2);
            EXPECT_EQ(stored->crafts()->size(), target == Delete::Craft ? 0 : 1);
            EXPECT_EQ(stored->attachments()->size(), target == Delete::Attachment ? 0 : 1);
        }

        StoreContext after(StoreContainer::open(path, LibrarySchema::accountSchema()));
        const bool noteGone = target == Delete::Note;
        EXPECT_EQ(after.fetchCount<Note>(), noteGone ? 0 : 1);
        // With the note gone no task may remain; otherwise one is left if a task was the target
        // and two if it was not.
        EXPECT_EQ(after.fetchCount<NoteTask>(), noteGone ? 0 : target == Delete::Task ? 1 : 2);
        EXPECT_EQ(after.fetchCount<Craft>(), noteGone || target == Delete::Craft ? 0 : 1);
        EXPECT_EQ(after.fetchCount<NoteAttachment>(), noteGone || target == Delete::Attachment ? 0 : 1);
        if (!noteGone) {
            const auto reread = after.fetch<Note>();
            // Four children before, one deleted.
            EXPECT_EQ(reread[0]->tasks()->size() + reread[0]->crafts()->size() +
                          reread[0]->attachments()->size(),
                      3);
        }
    }
}

TEST_F(LibraryStoreTest, DeletingAConversationTakesItsMessages) {
    StoreContext context(openAccount());
    auto *conversation = new AIConversation;
    conversation->setId(QUuid::createUuid());
    conversation->setTitle(QStringLiteral("Budget"));
    conversation->setCreatedAt(QDateTime::currentDateTimeUtc());
    context.insert(conversation);
    conversation->appendMessage(newMessage(QStringLiteral("USER"), QStringLiteral("What was decided?")));
    conversation->appendMessage(newMessage(QStringLiteral("ASSISTANT"), QStringLiteral("A smaller budget.")));
    auto *third = newMessage(QStringLiteral("USER"), QStringLiteral("Thanks"));
    // Set from the child side, yet the conversation's list counts it immediately, which makes
    // three.
    third->setConversation(conversation);
    EXPECT_EQ(conversation->messages()->size(), 3);
    context.save();

    // One message goes alone; the conversation and the others stay.
    context.remove(third);
    context.save();
    // Three messages less the one removed leaves two, both as rows and in the conversation's own
    // list.
    StoreContext reader(openAccount());
    ASSERT_EQ(reader.fetchCount<AIConversation>(), 1);
    EXPECT_EQ(reader.fetchCount<AIMessage>(), 2);
    EXPECT_EQ(reader.fetch<AIConversation>()[0]->messages()->size(), 2);

    // Only the conversation is removed here. The count of zero messages below shows that its two
    // remaining ones went with it.
    reader.remove(reader.fetch<AIConversation>()[0]);
    reader.save();
    StoreContext after(openAccount());
    EXPECT_EQ(after.fetchCount<AIConversation>(), 0);
    EXPECT_EQ(after.fetchCount<AIMessage>(), 0);
}

// ---- craft catalogue --------------------------------------------------------------

TEST_F(LibraryStoreTest, CatalogueKeepsOneTypePerIdAndOffersActiveOnes) {
    // Builds a catalogue entry with the id chosen by the caller, so that the same id can be used
    // twice. The description and icon url are left absent, which is checked when the entries are
    // read.
    const auto type = [](qint64 id, const QString &name, bool active) {
        auto *craftType = new CraftType;
        craftType->setId(id);
        craftType->setSlug(name.toLower());
        craftType->setName(name);
        craftType->setIsActive(active);
        return craftType;
    };
    StoreContext context(openCatalogue());
    context.insert(type(1, QStringLiteral("Quiz"), true));
    context.insert(type(2, QStringLiteral("Flashcards"), true));
    context.insert(type(3, QStringLiteral("Mind map"), false));
    context.save();
    // A refresh that names id 1 again leaves one record for it.
    StoreContext refresh(openCatalogue());
    // This is a new object with an id that is already stored. The save must replace or merge the
    // old row: the total stays at 3 instead of growing to 4, and id 1 is found once.
    refresh.insert(type(1, QStringLiteral("Quiz"), true));
    refresh.save();

    StoreContext reader(openCatalogue());
    EXPECT_EQ(reader.fetchCount<CraftType>(), 3);
    EXPECT_EQ(reader.fetchCount<CraftType>({Predicate::equals(QStringLiteral("id"), qint64(1))}), 1);
    QStringList offered;
    // The descriptor leaves out the inactive "Mind map" and returns the rest by name: Flashcards
    // comes before Quiz although Quiz was inserted first.
    for (const CraftType *craftType : reader.fetch<CraftType>(CraftType::offeredDescriptor())) {
        offered.append(craftType->name());
        EXPECT_FALSE(craftType->craftDescription().has_value());
        EXPECT_FALSE(craftType->iconUrl().has_value());
    }
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Flashcards"), QStringLiteral("Quiz")}));
}
