// Pages of server notes into the library: inserts, updates, the trash
// marker, date forms, text fallbacks, failures and the server-id index.

#include "RichTextSamples.h"
#include "SyncStoreFixture.h"

#include <QJsonValue>

namespace {

// Gives a table row a key that is present but null, which the store must handle as well as an
// empty or unreadable text.
QJsonValue null() {
    return QJsonValue(QJsonValue::Null);
}

// Base64 output is plain ASCII, so fromLatin1 carries it into the JSON text without loss.
QString base64(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// One page inserts two notes: 7 sets nearly every field, 8 sends nulls. The first half of the
// checks proves that each value reaches its field, the second half proves the defaults a note gets
// when the server has nothing to say.
TEST_F(SyncStoreTest, InsertedNotesTakeEveryServerField) {
    upsert({serverNote(7, {{"title", "Standup"},
                           {"text", "Body"},
                           {"summary", "Short"},
                           {"status", "Processing"},
                           {"lastEditedAt", "2026-01-05T08:00:00Z"},
                           {"isPinned", true},
                           {"isLocked", true},
                           {"recording_details", QJsonObject{{"id", 1},
                                                             {"mimeType", "audio/mp4"},
                                                             {"durationInSeconds", 125},
                                                             {"type", "AUDIO"},
                                                             {"createdAt", "2026-01-02T10:00:00Z"},
                                                             {"updatedAt", "2026-01-02T10:00:00Z"},
                                                             {"recordingUrl", "https://cdn.example/7.m4a"}}},
                           {"tag", QJsonObject{{"id", 3}, {"name", "Work"}, {"color", "#fff"}}},
                           {"isPublished", true},
                           {"publishedUrl", "https://share.example/7"},
                           {"publishedExpiresAt", "2026-03-01T00:00:00Z"},
                           {"burnAfterRead", true},
                           {"isPasswordProtected", false}}),
            serverNote(8, {{"title", null()},
                           {"text", null()},
                           {"summary", null()},
                           {"lastEditedAt", null()},
                           {"updatedAt", "2026-01-04T09:30:00Z"}})});

    // This context is created after the upsert, so the checks run against what the container hands
    // back and not against objects the test already holds.
    StoreContext context(m_container);
    Note *full = only(context, 7);
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->id().isNull());
    EXPECT_EQ(full->title(), "Standup");
    EXPECT_EQ(full->text(), "Body");
    EXPECT_EQ(full->summary(), "Short");
    EXPECT_EQ(full->processingStatus(), "Processing");
    // createdAt is not overridden for note 7, so this is the default date of serverNote(). The 250
    // milliseconds have to survive both parsing and storage.
    EXPECT_EQ(full->timestamp(), utc("2026-01-02T10:00:00.250Z"));
    EXPECT_EQ(full->lastEdited(), utc("2026-01-05T08:00:00Z"));
    EXPECT_EQ(full->serverAudioUrl(), "https://cdn.example/7.m4a");
    EXPECT_EQ(full->audioLength(), 125.0);
    EXPECT_TRUE(full->isPinned());
    EXPECT_EQ(full->isLocked(), true);
    EXPECT_EQ(full->isTrashed(), false);
    EXPECT_EQ(full->deletedAt(), std::nullopt);
    EXPECT_EQ(full->tagName(), "Work");
    EXPECT_EQ(full->tagId(), 3);
    EXPECT_EQ(full->isPublished(), true);
    EXPECT_EQ(full->publishedUrl(), "https://share.example/7");
    // The expiry stays the text the server sent, while the dates above are compared as points in
    // time.
    EXPECT_EQ(full->publishedExpiresAt(), "2026-03-01T00:00:00Z");
    EXPECT_EQ(full->viewOnce(), true);
    EXPECT_EQ(full->isPasswordProtected(), false);
    // The upload flags of an inserted note are false and not unset, whereas the device-only
    // contents below them have no value at all. The two states must not be confused.
    EXPECT_EQ(full->isUploading(), false);
    EXPECT_EQ(full->isUploadFailed(), false);
    EXPECT_EQ(full->localAudioPath(), std::nullopt);
    EXPECT_EQ(full->transcriptionJson(), std::nullopt);
    EXPECT_EQ(full->richTextData(), std::nullopt);

    Note *bare = only(context, 8);
    ASSERT_TRUE(bare);
    // A null title becomes the placeholder the store is constructed with, while a null text or
    // summary becomes an empty string.
    EXPECT_EQ(bare->title(), untitled);
    EXPECT_EQ(bare->text(), "");
    EXPECT_EQ(bare->summary(), "");
    EXPECT_EQ(bare->lastEdited(), utc("2026-01-04T09:30:00Z")); // updatedAt without fractional seconds
    EXPECT_EQ(bare->serverAudioUrl(), std::nullopt);
    EXPECT_EQ(bare->audioLength(), 0.0);
    EXPECT_EQ(bare->tagName(), std::nullopt);
    EXPECT_EQ(bare->tagId(), std::nullopt);
    EXPECT_EQ(bare->isPublished(), std::nullopt);
    EXPECT_EQ(bare->viewOnce(), std::nullopt);
    // The fallback list holds one null pointer, so its size is 1. Expecting 0 therefore proves
    // that the list exists and is empty; a relation without a value would fail the check. The next
    // two lines work the same way.
    EXPECT_EQ(bare->tasks().value_or(QList<NoteTask *>{{nullptr}}).size(), 0);
    EXPECT_EQ(bare->crafts().value_or(QList<Craft *>{{nullptr}}).size(), 0);
    EXPECT_EQ(bare->attachments().value_or(QList<NoteAttachment *>{{nullptr}}).size(), 0);
}

// A note with device-only and server-owned values is saved first, then a page with the same server
// id arrives. The checks split the fields into three groups: those the page overwrites, those it
// clears and those it must not touch.
TEST_F(SyncStoreTest, UpdatesLetTheServerWinAndKeepWhatOnlyThisDeviceKnows) {
    QUuid localId;
    {
        StoreContext context(m_container);
        auto *note = new Note;
        // Declared outside the block so that the last part can show that the row was updated in
        // place: a note deleted and inserted again would carry another id.
        localId = QUuid::createUuid();
        note->setId(localId);
        note->setServerNoteId(QStringLiteral("7"));
        note->setTitle(QStringLiteral("Old"));
        note->setTimestamp(utc("2025-12-01T00:00:00Z"));
        note->setLocalAudioPath(QStringLiteral("/home/me/Audio/7.m4a"));
        note->setTranscriptionJson(QStringLiteral("[]"));
        note->setRichTextData(QByteArray("{\\rtf1 stored}"));
        note->setIsUploading(true);
        note->setIsUploadFailed(true);
        note->setServerAudioUrl(QStringLiteral("https://cdn.example/old.m4a"));
        note->setAudioLength(30);
        note->setTagName(QStringLiteral("Work"));
        note->setTagId(3);
        note->setIsPublished(true);
        note->setPublishedUrl(QStringLiteral("https://share.example/old"));
        note->setIsPinned(true);
        context.insert(note);
        // The save has to come before upsert(), because the lookup by server id can only match a
        // note that is already in the store.
        context.save();
    }

    // Only these four keys are overridden. All others hold the defaults of serverNote(), such as
    // the text "Text 7" expected below.
    upsert(
        {serverNote(7, {{"title", null()}, {"summary", null()}, {"isPinned", false}, {"status", "done"}})});

    StoreContext context(m_container);
    Note *note = only(context, 7);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->id(), localId);
    EXPECT_EQ(note->title(), untitled);
    EXPECT_EQ(note->summary(), "");
    EXPECT_EQ(note->text(), "Text 7");
    EXPECT_EQ(note->processingStatus(), "done");
    EXPECT_FALSE(note->isPinned());
    // Even the creation time follows the server: the stored date in December 2025 gives way to the
    // one on the page.
    EXPECT_EQ(note->timestamp(), utc("2026-01-02T10:00:00.250Z"));
    // Null from the server clears.
    EXPECT_EQ(note->serverAudioUrl(), std::nullopt);
    EXPECT_EQ(note->audioLength(), 0.0);
    EXPECT_EQ(note->tagName(), std::nullopt);
    EXPECT_EQ(note->tagId(), std::nullopt);
    EXPECT_EQ(note->isPublished(), std::nullopt);
    EXPECT_EQ(note->publishedUrl(), std::nullopt);
    // Device-only fields stay.
    EXPECT_EQ(note->localAudioPath(), "/home/me/Audio/7.m4a");
    EXPECT_EQ(note->transcriptionJson(), "[]");
    EXPECT_EQ(note->richTextData(), QByteArray("{\\rtf1 stored}"));
    // Both flags were set on purpose, since false is what an inserted note gets. A store that
    // reset them on update would be caught here.
    EXPECT_EQ(note->isUploading(), true);
    EXPECT_EQ(note->isUploadFailed(), true);
}

// The marker matches the whole word "trash" or "thrash" in any letter case, so "TRASHED" does not
// count. For a trashed note the date is the readable trashDateTime, else the stored date, else the
// clock's time: "yesterday" gives now for a new note but keeps the stored date for an existing
// one. Without the marker the note is not trashed and has no date, even if trashDateTime is
// readable or the stored note was trashed.
TEST_F(SyncStoreTest, TrashMarkerDecidesTrashStateAndDate) {
    // Read once and later compared for equality, which only works while the test clock stands
    // still between here and the upsert.
    const QDateTime now = clock.now();
    const QDateTime before = utc("2026-01-20T07:00:00Z");
    const struct {
        QJsonValue sourceOfDelete;
        QJsonValue trashDateTime;
        std::optional<QDateTime> storedDeletedAt; // an existing trashed note with this date
        bool trashed;
        std::optional<QDateTime> deletedAt;
    } cases[] = {
        {"TRASH", "2026-01-10T09:00:00.000Z", {}, true, utc("2026-01-10T09:00:00Z")},
        {"thrash", "2026-01-11T09:00:00Z", {}, true, utc("2026-01-11T09:00:00Z")},
        {"TrAsH", null(), {}, true, now},
        {"trash", "yesterday", {}, true, now},
        {"Trash", "yesterday", before, true, before},
        {"TRASH", null(), before, true, before},
        {"TRASHED", "2026-01-10T09:00:00Z", {}, false, {}},
        {"DELETED", null(), {}, false, {}},
        {null(), "2026-01-10T09:00:00Z", {}, false, {}},
        {null(), null(), before, false, {}},
    };
    {
        StoreContext context(m_container);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            // Rows without a stored date get no note here, so the upsert inserts them; the others
            // go through the update path. The same table thus covers both.
            if (!cases[i].storedDeletedAt) {
                continue;
            }
            auto *note = new Note;
            note->setId(QUuid::createUuid());
            // The id 100 + i ties a table row to its note. The page and the checks below use the
            // same sum, so the three loops must change together.
            note->setServerNoteId(QString::number(100 + i));
            note->setTimestamp(before);
            note->setIsTrashed(true);
            note->setDeletedAt(cases[i].storedDeletedAt);
            context.insert(note);
        }
        context.save();
    }
    QList<QJsonObject> notes;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        notes.append(serverNote(100 + i, {{"sourceOfDelete", cases[i].sourceOfDelete},
                                          {"trashDateTime", cases[i].trashDateTime}}));
    }
    // All rows travel in one page, which also shows that the trash state of one note does not leak
    // into the next.
    upsert(notes);

    StoreContext context(m_container);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        Note *note = only(context, 100 + i);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->isTrashed(), cases[i].trashed);
        // Compares optionals, so a restored note must have lost its date altogether; an old date
        // left behind would fail the last row.
        EXPECT_EQ(note->deletedAt(), cases[i].deletedAt);
    }
}

// An unreadable createdAt becomes now on a new note and leaves the stored time on an existing one.
// The edit time is lastEditedAt if readable. When it is null, a new note takes updatedAt and an
// existing one keeps its stored edit. When neither date is readable, a new note takes its own
// creation time. Offsets are converted: 10:00:00.125+01:00 is 09:00:00.125 in UTC.
TEST_F(SyncStoreTest, DatesReadWithAndWithoutFractionsAndUnreadableOnesNeverMoveStoredValues) {
    const QDateTime now = clock.now();
    const QDateTime storedTime = utc("2025-11-01T08:00:00Z");
    // One day later than storedTime, so that a mix-up of the two stored fields shows up as a wrong
    // value.
    const QDateTime storedEdit = utc("2025-11-02T08:00:00Z");
    const struct {
        bool existing;
        QJsonValue createdAt;
        QJsonValue lastEditedAt;
        QJsonValue updatedAt;
        QDateTime timestamp;
        QDateTime lastEdited;
    } cases[] = {
        {false, "2026-01-02T10:00:00.250Z", "2026-01-06T10:00:00.125+01:00", "2026-01-03T10:00:00Z",
         utc("2026-01-02T10:00:00.250Z"), utc("2026-01-06T09:00:00.125Z")},
        {false, "2026-01-02T10:00:00Z", null(), "2026-01-03T10:00:00Z", utc("2026-01-02T10:00:00Z"),
         utc("2026-01-03T10:00:00Z")},
        {false, "2 Jan 2026", "soon", "later", now, now},
        {false, "2026-01-02T10:00:00Z", "soon", "later", utc("2026-01-02T10:00:00Z"),
         utc("2026-01-02T10:00:00Z")},
        // Never edited, by the backend's word: its update time (a restore from
        // the trash, a finished processing) is no edit of the stored note.
        {true, "2026-01-02T10:00:00Z", null(), "2026-01-03T10:00:00.5Z", utc("2026-01-02T10:00:00Z"),
         storedEdit},
        {true, "2026-01-02T10:00:00Z", "2026-01-04T10:00:00Z", "2026-01-05T10:00:00Z",
         utc("2026-01-02T10:00:00Z"), utc("2026-01-04T10:00:00Z")},
        {true, "2 Jan 2026", "soon", "later", storedTime, storedEdit},
    };
    {
        StoreContext context(m_container);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            // Only the rows marked as existing are stored beforehand; for the rest the ids 200 + i
            // are still unknown and the upsert inserts them.
            if (cases[i].existing) {
                auto *note = new Note;
                note->setId(QUuid::createUuid());
                note->setServerNoteId(QString::number(200 + i));
                note->setTimestamp(storedTime);
                note->setLastEdited(storedEdit);
                context.insert(note);
            }
        }
        context.save();
    }
    QList<QJsonObject> notes;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // All three dates are overridden in each row, so no default of serverNote() can decide a
        // result.
        notes.append(serverNote(200 + i, {{"createdAt", cases[i].createdAt},
                                          {"lastEditedAt", cases[i].lastEditedAt},
                                          {"updatedAt", cases[i].updatedAt}}));
    }
    upsert(notes);

    StoreContext context(m_container);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        Note *note = only(context, 200 + i);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->timestamp(), cases[i].timestamp);
        EXPECT_EQ(note->lastEdited(), cases[i].lastEdited);
    }
}

// The text is taken from the first source that yields some: the plain text, the page's rich text,
// the rich text already stored. If none does, the text ends up empty and the old text is not kept.
TEST_F(SyncStoreTest, TextFallsBackToTheRichTextThenToStoredRichText) {
    // The escape e9 is é in code page 1252, the font table is not visible text, and the closing
    // \par becomes the newline at the end of the expected string.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}\\f0 Caf\\'e9 notes\\par}";
    // The rich text may be Base64 of a package, of RTF or of HTML, or it may be the bare text
    // itself: "Just some words" contains spaces and so cannot be strict Base64. In the package row
    // the picture disappears but the blank before it stays, hence "Agenda " with a trailing space.
    const struct {
        QJsonValue text;
        QJsonValue richText;
        std::optional<QByteArray> storedRichText; // an existing note holding this document
        QString expected;
    } cases[] = {
        {"Plain", base64(rtf), {}, QStringLiteral("Plain")},
        {"",
         base64(
             RichTextSamples::packageWithPicture("{\\rtf1 Agenda {{\\NeXTGraphic a.png \\width20\n}\xac}}")),
         {},
         QStringLiteral("Agenda ")},
        {null(), base64(rtf), {}, QStringLiteral("Caf\u00e9 notes\n")},
        {"", base64("<p>Hi <b>there</b></p>"), {}, QStringLiteral("Hi there")},
        {"", "Just some words", {}, QStringLiteral("Just some words")},
        {"", "{\\rtf1 Raw rtf}", {}, QStringLiteral("Raw rtf")},
        {"", "", QByteArray("{\\rtf1 Kept}"), QStringLiteral("Kept")},
        {"", null(), QByteArray("{\\rtf1 Kept}"), QStringLiteral("Kept")},
        {"", null(), {}, QString()},
    };
    {
        StoreContext context(m_container);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            auto *note = new Note;
            note->setId(QUuid::createUuid());
            note->setServerNoteId(QString::number(300 + i));
            note->setTimestamp(clock.now());
            // A text that no row expects. If the upsert left the old text alone, each updated note
            // would fail its check.
            note->setText(QStringLiteral("stale"));
            note->setRichTextData(cases[i].storedRichText);
            context.insert(note);
        }
        context.save();
    }
    QList<QJsonObject> notes;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        notes.append(serverNote(300 + i, {{"text", cases[i].text}, {"richText", cases[i].richText}}));
    }
    // The same page once more as new notes, which have no stored rich text.
    QList<QJsonObject> fresh;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        fresh.append(serverNote(400 + i, {{"text", cases[i].text}, {"richText", cases[i].richText}}));
    }
    // Updates and inserts share one page, so the store has to tell them apart by server id within
    // a single call.
    upsert(notes + fresh);

    StoreContext context(m_container);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        Note *updated = only(context, 300 + i);
        Note *inserted = only(context, 400 + i);
        // Both pointers are checked before they are used; the assertion ends the test instead of
        // letting it read through null.
        ASSERT_TRUE(updated && inserted);
        EXPECT_EQ(updated->text(), cases[i].expected);
        // A row that relies on stored rich text has nothing to fall back on when its note is new,
        // so the inserted twin must end up empty.
        EXPECT_EQ(inserted->text(), cases[i].storedRichText ? QString() : cases[i].expected);
    }
}

TEST_F(SyncStoreTest, OnePageSavesOnceAndRepeatedServerIdsMakeOneNote) {
    // Runs before the listener is connected, so this save is not counted.
    upsert({serverNote(1), serverNote(2)});
    int saves = 0;
    // Being the receiver, this object ends the connection when it is destroyed. It is declared
    // after the counter and so goes first, which means the lambda cannot run with a dangling
    // reference.
    QObject listener;
    QObject::connect(StoreBus::instance(), &StoreBus::didSave, &listener, [&saves] { ++saves; });

    // Id 3 is new and appears twice, id 1 exists already. The second entry for 3 must find the
    // note made by the first one, although nothing has been saved in between, and the later title
    // wins.
    upsert({serverNote(3, {{"title", "first"}}), serverNote(1, {{"title", "changed"}}),
            serverNote(3, {{"title", "second"}})});
    EXPECT_EQ(saves, 1);
    // An empty page is accepted and adds no row: ids 1, 2 and 3 are still the only ones.
    upsert({});
    EXPECT_EQ(noteRows(), 3);

    // A long page: every note is found again on the second pass.
    QList<QJsonObject> many;
    // Ids 1000 to 1249 make 250 notes. Together with the three from before that is 253, and the
    // second pass must not change the number.
    for (int id = 1000; id < 1250; ++id) {
        many.append(serverNote(id));
    }
    upsert(many);
    upsert(many);
    EXPECT_EQ(noteRows(), 253);

    StoreContext context(m_container);
    EXPECT_EQ(only(context, 3)->title(), "second");
    EXPECT_EQ(only(context, 1)->title(), "changed");
    EXPECT_EQ(only(context, 2)->title(), "Note 2"); // not on the page: untouched
}

// The two cases break the store at different stages: the renamed column makes the lookup by server
// id fail before anything is written, the trigger refuses a row while the page is being saved.
TEST_F(SyncStoreTest, AFailedPageLeavesEarlierPagesSavedAndItselfUnsaved) {
    const struct {
        const char *name;
        QString sabotage;
    } cases[] = {
        {"lookup", QStringLiteral("ALTER TABLE \"Note\" RENAME COLUMN \"serverNoteId\" TO \"gone\"")},
        {"save", QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"NoteTask\" "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a store of its own, because the sabotage changes the schema for good and
        // would otherwise break the next case as well.
        QTemporaryDir dir;
        m_container = StoreContainer::open(dir.filePath(QStringLiteral("Library.store")),
                                           LibrarySchema::accountSchema());
        const auto run = [&](const QString &statement) {
            m_container->execute(statement, {}, StoreError::Kind::Save);
        };
        StoreContext context(m_container);
        // Built by hand here, since the test needs the very context that failed in order to roll
        // it back and inspect it.
        NoteSyncStore store(context, untitled, clock);
        // Note 3 must carry a task: the trigger guards inserts into "NoteTask" only, so without
        // one the save case would go through.
        const QJsonArray tasks{QJsonObject{{"id", 1},
                                           {"title", "Call"},
                                           {"status", "pending"},
                                           {"createdAt", "2026-01-02T10:00:00Z"},
                                           {"updatedAt", "2026-01-02T10:00:00Z"}}};
        // This page is saved before the sabotage and has to survive it unchanged.
        store.upsert(page({serverNote(1), serverNote(2)}));
        run(c.sabotage);
        // The failing page both inserts note 3 and renames note 1, so a partial save in either
        // direction would be visible in the counts below.
        EXPECT_THROW(store.upsert(page({serverNote(3, {{"tasks", tasks}}), serverNote(1, {{"title", "x"}})})),
                     StoreError);
        // Without the rollback the changes of the failed page could still wait in the context and
        // be written by a later save.
        context.rollback();
        EXPECT_FALSE(context.hasChanges());
        // Plain SQL, because in the lookup case the column "serverNoteId" no longer exists under
        // that name. The two aggregates cover both leaks: a saved note 3 would make the count 3,
        // and a saved title "x" on note 1 would make the smallest title "Note 2".
        QSqlQuery count = m_container->execute(QStringLiteral("SELECT COUNT(*), MIN(title) FROM \"Note\""),
                                               {}, StoreError::Kind::Fetch);
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.value(0).toInt(), 2);
        EXPECT_EQ(count.value(1).toString(), "Note 1");
    }
}

TEST_F(SyncStoreTest, TwoPathsNeverStoreTwoNotesForOneServerId) {
    // Another path (an upload answer) stamps server id 5 on a local note but
    // has not saved yet when a sync page inserts the server's note 5.
    StoreContext uploading(m_container);
    auto *local = new Note;
    local->setId(QUuid::createUuid());
    local->setTimestamp(clock.now());
    uploading.insert(local);
    // The local note is saved without a server id, so the stamp on the next line is a pending
    // change that other contexts cannot see.
    uploading.save();
    local->setServerNoteId(QStringLiteral("5"));

    upsert({serverNote(5)});

    // Neither path could notice the other beforehand, so the conflict surfaces when the second one
    // saves. The one that saved first keeps the id.
    EXPECT_THROW(uploading.save(), StoreError);
    uploading.rollback();
    StoreContext reader(m_container);
    EXPECT_EQ(stored(reader, 5).size(), 1);
    // Two rows remain: the synced note with server id 5 and the local one, whose stamp was never
    // stored.
    EXPECT_EQ(noteRows(), 2);
}
