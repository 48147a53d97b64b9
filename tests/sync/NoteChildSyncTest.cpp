// A note's crafts, tasks and attachments: matching by server id, new
// children, value rules, and children the server moved or no longer lists.

#include "SyncStoreFixture.h"

namespace {

// Gives a JSON null that stays in the object under its key. An undefined value would drop the key
// instead.
QJsonValue null() {
    return QJsonValue(QJsonValue::Null);
}

// The dates are plain strings so that a test can pass unreadable ones. type is either an object
// with a name or null.
QJsonObject craft(qint64 id, const QJsonValue &type, const QString &createdAt, const QString &updatedAt) {
    return {{"id", id},
            {"text", QStringLiteral("craft %1").arg(id)},
            {"createdAt", createdAt},
            {"updatedAt", updatedAt},
            {"craftTypeId", 4},
            {"craftType", type}};
}

// The description is always null here, which the task test expects to be stored as an empty
// string. createdAt comes last with a default because just one task needs a bad one.
QJsonObject task(qint64 id, const QString &status, const QJsonValue &repeatRate, const QJsonValue &reminder,
                 const QString &createdAt = QStringLiteral("2026-01-02T10:00:00Z")) {
    return {{"id", id},
            {"title", QStringLiteral("Task %1").arg(id)},
            {"description", null()},
            {"reminderDateTime", reminder},
            {"status", status},
            {"repeatRate", repeatRate},
            {"createdAt", createdAt},
            {"updatedAt", "2026-01-02T10:00:00Z"}};
}

// The URL is built from the name, so a renamed attachment differs in both. No date is sent, which
// leaves the creation time to the sync clock.
QJsonObject attachment(qint64 id, const QString &name) {
    return {{"id", id},
            {"fileUrl", QStringLiteral("https://files.example/%1").arg(name)},
            {"mimeType", "image/png"},
            {"fileSize", 1234},
            {"fileName", name}};
}

// Finds a child by a test the caller supplies. A missing list counts as empty, the first match
// wins, and the result is null when nothing matches.
template <typename T>
T *byServerId(const std::optional<QList<T *>> &list, const std::function<bool(T *)> &match) {
    for (T *child : list.value_or(QList<T *>())) {
        if (match(child)) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(SyncStoreTest, CraftsMatchByServerIdAndKeepTheirCreationTimes) {
    const QJsonObject flashcards{{"slug", "flashcards"}, {"name", "Flashcards"}};
    upsert({serverNote(1, {{"userCrafts", QJsonArray{craft(10, flashcards, "2026-01-02T10:00:00.000Z",
                                                           "2026-01-02T11:00:00.000Z"),
                                                     craft(11, null(), "2026-01-02T10:00:00Z", "garbage"),
                                                     craft(12, null(), "garbage", "garbage")}}})});
    // The second sync runs a day later, so a time taken from the clock tells which of the two
    // syncs set it.
    clock.setNow(clock.now().addDays(1));
    // Craft 10 loses its type and gets an unreadable update time, 11 gains both, 12 is not listed,
    // and 13 is new but appears twice. The changed creation dates of 10 and 11 must be ignored.
    upsert({serverNote(
        1, {{"userCrafts", QJsonArray{craft(10, null(), "2027-01-01T00:00:00Z", "garbage"),
                                      craft(11, flashcards, "2027-01-01T00:00:00Z", "2026-01-05T09:00:00Z"),
                                      craft(13, flashcards, "2026-01-06T09:00:00Z", "2026-01-06T09:00:00Z"),
                                      craft(13, null(), "2026-01-06T09:00:00Z", "2026-01-07T09:00:00Z")}}})});

    StoreContext context(m_container);
    Note *note = only(context, 1);
    ASSERT_TRUE(note);
    const auto crafts = note->crafts();
    ASSERT_TRUE(crafts);
    // The four are 10, 11, 12 and 13: the unlisted 12 is kept, and the doubled 13 is stored once.
    ASSERT_EQ(crafts->size(), 4);
    const auto find = [&](qint64 id) {
        return byServerId<Craft>(crafts, [id](Craft *c) { return c->serverCraftId() == id; });
    };
    Craft *first = find(10);
    // The type is not protected like the dates: a null replaces "Flashcards" with "Unknown".
    EXPECT_EQ(first->craftType(), "Unknown");
    EXPECT_EQ(first->createdAt(), utc("2026-01-02T10:00:00Z"));
    EXPECT_EQ(first->timestamp(), utc("2026-01-02T10:00:00Z"));
    EXPECT_EQ(first->updatedAt(), utc("2026-01-02T11:00:00Z")); // an unreadable update time keeps it
    Craft *second = find(11);
    EXPECT_EQ(second->craftType(), "Flashcards");
    EXPECT_EQ(second->createdAt(), utc("2026-01-02T10:00:00Z")); // read without fractional seconds
    EXPECT_EQ(second->updatedAt(), utc("2026-01-05T09:00:00Z"));
    // An unreadable creation date leaves createdAt empty, while timestamp falls back to the time
    // of the first sync.
    Craft *unreadable = find(12);
    EXPECT_EQ(unreadable->createdAt(), std::nullopt);
    EXPECT_EQ(unreadable->updatedAt(), std::nullopt);
    EXPECT_EQ(unreadable->timestamp(), utc("2026-02-01T12:00:00Z"));
    // The second entry for 13 in the same page updates the craft made by the first one, so the
    // later type and update time are what remain.
    Craft *repeated = find(13);
    EXPECT_EQ(repeated->craftType(), "Unknown");
    EXPECT_EQ(repeated->updatedAt(), utc("2026-01-07T09:00:00Z"));
}

TEST_F(SyncStoreTest, TasksTakeServerValuesAndKeepRemindersThatDoNotRead) {
    upsert({serverNote(1, {{"tasks", QJsonArray{task(1, "pending", "daily", "2026-03-01T09:00:00.000Z"),
                                                task(2, "pending", null(), "2026-03-02T09:00:00Z"),
                                                task(3, "pending", "weekly", "2026-03-03T09:00:00Z"),
                                                task(4, "pending", "", "2026-03-04T09:00:00Z")}}})});
    {
        StoreContext context(m_container);
        // Index 1 is Task 2. The next page still calls it pending, and the server's word replaces
        // the completion made here.
        only(context, 1)->tasks()->at(1)->setIsCompleted(true); // completed on this device
        context.save();
    }
    clock.setNow(clock.now().addDays(1));
    upsert({serverNote(1, {{"tasks", QJsonArray{task(1, "Completed", "EVERY WEEK", null()),
                                                task(2, "pending", "monthly", "2026-04-02T09:00:00Z"),
                                                task(3, "COMPLETED", "weekly", "next tuesday"),
                                                task(4, "complete", "", "2026-04-04T09:00:00.250+02:00"),
                                                task(5, "completed", null(), "whenever", "not a date")}}})});

    StoreContext context(m_container);
    const auto tasks = only(context, 1)->tasks();
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->size(), 5);
    // What each task should hold after the second sync. The status ignores case but must be the
    // whole word, so "complete" leaves Task 4 open. A null repeat rate becomes "None" while an
    // empty one stays empty. Task 4's reminder is converted to UTC: 09:00:00.250 at +02:00 is
    // 07:00:00.250Z. Task 5 is new, so its unreadable reminder has no earlier value to keep.
    const struct {
        QString title;
        QString repeatRate;
        bool completed;
        std::optional<QDateTime> reminder;
    } expected[] = {
        {"Task 1", "Every Week", true, utc("2026-03-01T09:00:00Z")}, // null reminder keeps it
        {"Task 2", "Monthly", false, utc("2026-04-02T09:00:00Z")},   // plain form read
        {"Task 3", "Weekly", true, utc("2026-03-03T09:00:00Z")},     // unreadable: kept
        {"Task 4", "", false, utc("2026-04-04T07:00:00.250Z")},      {"Task 5", "None", true, std::nullopt},
    };
    // Relies on the list keeping the order in which the tasks arrived: index 0 holds server id 1.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        NoteTask *t = tasks->at(i);
        EXPECT_EQ(t->serverTaskId(), QString::number(i + 1));
        EXPECT_EQ(t->title(), expected[i].title);
        EXPECT_EQ(t->taskDescription(), "");
        EXPECT_EQ(t->repeatRate(), expected[i].repeatRate);
        EXPECT_EQ(t->isCompleted(), expected[i].completed);
        EXPECT_EQ(t->reminderTime(), expected[i].reminder);
    }
    // The timestamp comes from the server's creation date when that can be read, not from the sync
    // clock.
    EXPECT_EQ(tasks->at(0)->timestamp(), utc("2026-01-02T10:00:00Z"));
    EXPECT_EQ(tasks->at(4)->timestamp(), utc("2026-02-02T12:00:00Z")); // unreadable: the sync time
}

TEST_F(SyncStoreTest, AttachmentsAreAddedOnceAndNeverRewritten) {
    upsert({serverNote(1, {{"attachments", QJsonArray{attachment(30, "a.png")}}})});
    clock.setNow(clock.now().addDays(1));
    QJsonObject renamed = attachment(30, "renamed.png");
    // insert() replaces the size already in the object, so name, URL and size all differ from the
    // stored attachment 30.
    renamed.insert("fileSize", 9);
    upsert({serverNote(
        1, {{"attachments", QJsonArray{renamed, attachment(31, "b.png"), attachment(31, "c.png")}}})});

    StoreContext context(m_container);
    const auto attachments = only(context, 1)->attachments();
    ASSERT_TRUE(attachments);
    ASSERT_EQ(attachments->size(), 2);
    // Nothing from the renamed entry is taken over; a known id is skipped.
    EXPECT_EQ(attachments->at(0)->fileName(), "a.png");
    EXPECT_EQ(attachments->at(0)->fileUrl(), "https://files.example/a.png");
    EXPECT_EQ(attachments->at(0)->fileSize(), 1234);
    EXPECT_EQ(attachments->at(0)->createdAt(), utc("2026-02-01T12:00:00Z"));
    // Of the two entries with id 31 the first one wins, the reverse of crafts, where a repeated
    // entry updates the earlier one.
    EXPECT_EQ(attachments->at(1)->fileName(), "b.png");
    EXPECT_EQ(attachments->at(1)->serverNoteId(), "1");
    EXPECT_EQ(attachments->at(1)->mimeType(), "image/png");
    EXPECT_EQ(attachments->at(1)->localFilePath(), std::nullopt);
    EXPECT_EQ(attachments->at(1)->createdAt(), utc("2026-02-02T12:00:00Z"));
}

TEST_F(SyncStoreTest, ChildrenTheServerMovedOrDroppedStayWhereTheyWere) {
    upsert({serverNote(1, {{"tasks", QJsonArray{task(7, "pending", null(), null())}},
                           {"attachments", QJsonArray{attachment(8, "a.png")}}})});
    // Note 1 now sends an empty task list and a null attachment list, and note 2 lists the same
    // child ids. Neither form of "nothing" may delete what note 1 has.
    upsert({serverNote(1, {{"tasks", QJsonArray{}}, {"attachments", null()}}),
            serverNote(2, {{"tasks", QJsonArray{task(7, "pending", null(), null())}},
                           {"attachments", QJsonArray{attachment(8, "a.png")}}})});

    StoreContext context(m_container);
    Note *first = only(context, 1);
    Note *second = only(context, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->tasks()->size(), 1);
    EXPECT_EQ(first->attachments()->size(), 1);
    EXPECT_EQ(second->tasks()->size(), 1);
    EXPECT_EQ(second->attachments()->size(), 1);
    // Children are matched within their own note, so task 7 exists twice as two separate objects
    // instead of moving from note 1 to note 2.
    EXPECT_NE(first->tasks()->at(0)->id(), second->tasks()->at(0)->id());
}

TEST_F(SyncStoreTest, ANoteWithoutChildListsGetsThemCreated) {
    // A note made elsewhere in this context without its lists, matched by a page.
    StoreContext context(m_container);
    auto *note = new Note;
    note->setId(QUuid::createUuid());
    // This id is what ties the note to the one with id 9 in the page below.
    note->setServerNoteId(QStringLiteral("9"));
    note->setTimestamp(clock.now());
    context.insert(note);
    // Guards the point of the test: the list must be unset here, not merely empty.
    ASSERT_FALSE(note->tasks().has_value());

    // The note has been inserted but not saved, so the sync store has to work on this same context
    // to find it.
    NoteSyncStore store(context, untitled, clock);
    store.upsert(page({serverNote(
        9, {{"tasks", QJsonArray{task(1, "pending", null(), null())}},
            {"attachments", QJsonArray{attachment(2, "a.png")}},
            {"userCrafts", QJsonArray{craft(3, null(), "2026-01-02T10:00:00Z", "2026-01-02T10:00:00Z")}}})}));

    // The test never saves the context itself, so finding the children through a second context
    // shows that upsert() did.
    StoreContext reader(m_container);
    Note *saved = only(reader, 9);
    ASSERT_TRUE(saved);
    // The same id proves that the existing note was matched and filled, not replaced by a new one.
    EXPECT_EQ(saved->id(), note->id());
    EXPECT_EQ(saved->tasks()->size(), 1);
    EXPECT_EQ(saved->attachments()->size(), 1);
    EXPECT_EQ(saved->crafts()->size(), 1);
}

// Letters after a space or tab are raised and the rest lowered, while the whitespace stays as it
// was, including double spaces. The trash marker ignores case but is not trimmed, so a leading
// space makes it an ordinary value, and a missing value is no marker.
TEST(NoteSyncStoreRules, CapitalizedWordsAndTrashMarkers) {
    const struct {
        QString in;
        QString out;
    } words[] = {
        {"daily", "Daily"}, {"EVERY WEEK", "Every Week"}, {"every  two\tdays", "Every  Two\tDays"},
        {"", ""},           {"mOnThLy", "Monthly"},
    };
    for (const auto &w : words) {
        EXPECT_EQ(NoteSyncStore::capitalized(w.in), w.out) << w.in.toStdString();
    }
    EXPECT_TRUE(NoteSyncStore::isTrashMarker(QStringLiteral("tHrAsH")));
    EXPECT_FALSE(NoteSyncStore::isTrashMarker(QStringLiteral(" TRASH")));
    EXPECT_FALSE(NoteSyncStore::isTrashMarker(std::nullopt));
}
