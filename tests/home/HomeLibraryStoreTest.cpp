/*
 * Checks the library store against a real database, then the trash countdown as a plain
 * calculation. Most tests build notes and tasks through the fixture, save them, and compare the
 * titles that loadLibrary returns, since order matters as much as content. Saving first puts the
 * rows where the store's queries, other contexts and other connections can find them. Later tests
 * also change data behind the store, through raw SQL, a second context or a second connection, and
 * check that the next load agrees with what is stored.
 */
#include "HomeStoreFixture.h"

#include "home/TrashCountdown.h"
#include "platform/store/StoreValues.h"

#include <QSet>

namespace {

// A library with every way of having (or not having) audio, in and out of
// the trash, pinned and tagged. Titles say what each note is; newer notes
// have larger times.
class HomeLibraryStoreTest : public HomeStoreFixture {
protected:
    // Makes eleven notes at times 1 to 11, nine outside the trash and two in it, and saves them
    // together. The tests that use it expect emptyUrl and emptyPath among the audio notes, but
    // zeroLength and negativeLength among the text ones, so a length counts only when it is above
    // zero.
    void fillMixedLibrary() {
        note(QStringLiteral("length"), 1)->setAudioLength(12.5);
        note(QStringLiteral("emptyUrl"), 2)->setServerAudioUrl(QString());
        note(QStringLiteral("emptyPath"), 3)->setLocalAudioPath(QString());
        note(QStringLiteral("plainText"), 4);
        note(QStringLiteral("zeroLength"), 5)->setAudioLength(0);
        note(QStringLiteral("negativeLength"), 6)->setAudioLength(-3);
        Note *pinnedText = note(QStringLiteral("pinnedText"), 7);
        pinnedText->setIsPinned(true);
        Note *trashedAudio = note(QStringLiteral("trashedAudio"), 8);
        trashedAudio->setAudioLength(3);
        trashedAudio->setIsTrashed(true);
        Note *trashedText = note(QStringLiteral("trashedText"), 9);
        trashedText->setIsTrashed(true);
        Note *workText = note(QStringLiteral("workText"), 10);
        workText->setTagName(QStringLiteral("Work"));
        Note *workAudio = note(QStringLiteral("workAudio"), 11);
        workAudio->setTagName(QStringLiteral("Work"));
        workAudio->setServerAudioUrl(QStringLiteral("https://files.example/a.m4a"));
        workAudio->setIsPinned(true);
        store->save();
    }
};

// One row of the table: the query to run and the titles it must list. The name goes into the
// trace, so a failure tells which row it came from.
struct DestinationCase {
    const char *name;
    NoteLibraryQuery query;
    QStringList notes; // newest first
};

TEST_F(HomeLibraryStoreTest, EachDestinationListsItsNotesWithPinnedAndCount) {
    fillMixedLibrary();
    // Starts from a default query and applies one change, so each row states only what differs
    // from the plain library.
    const auto query = [](auto change) {
        NoteLibraryQuery q;
        change(q);
        return q;
    };
    const QList<DestinationCase> cases = {
        {"library",
         NoteLibraryQuery(),
         {"workAudio", "workText", "pinnedText", "negativeLength", "zeroLength", "plainText", "emptyPath",
          "emptyUrl", "length"}},
        {"audio",
         query([](auto &q) { q.audioOnly = true; }),
         {"workAudio", "emptyPath", "emptyUrl", "length"}},
        {"text",
         query([](auto &q) { q.textOnly = true; }),
         {"workText", "pinnedText", "negativeLength", "zeroLength", "plainText"}},
        {"audioWinsOverText",
         query([](auto &q) { q.audioOnly = q.textOnly = true; }),
         {"workAudio", "emptyPath", "emptyUrl", "length"}},
        {"pinned", query([](auto &q) { q.pinnedOnly = true; }), {"workAudio", "pinnedText"}},
        {"trash", query([](auto &q) { q.trashed = true; }), {"trashedText", "trashedAudio"}},
        {"trashAudio", query([](auto &q) { q.trashed = q.audioOnly = true; }), {"trashedAudio"}},
        {"tag", query([](auto &q) { q.tag = QStringLiteral("Work"); }), {"workAudio", "workText"}},
        {"tagText", query([](auto &q) { q.tag = QStringLiteral("Work"), q.textOnly = true; }), {"workText"}},
        {"searchNothing", query([](auto &q) { q.search = QStringLiteral("zzz"); }), {}},
        {"searchLength",
         query([](auto &q) { q.search = QStringLiteral("LENGTH"); }),
         {"negativeLength", "zeroLength", "length"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HomeLibraryPage page = store->loadLibrary(c.query, std::nullopt);
        EXPECT_EQ(titles(page.notes), c.notes);
        // Neither the pinned notes nor the count follow the query.
        EXPECT_EQ(titles(page.pinnedNotes), QStringList({"workAudio", "pinnedText"}));
        // Nine is the eleven notes less the two in the trash. It stays nine for the trash row too,
        // and for the search that finds nothing.
        EXPECT_EQ(page.totalCount, 9);
        // Limits cut the filtered list, never the rows before the filter.
        const HomeLibraryPage two = store->loadLibrary(c.query, 2);
        // For audio the first two are workAudio and emptyPath. Cutting before the filter would
        // take workAudio and workText and leave one. A list shorter than two is expected whole, as
        // mid stops at its end.
        EXPECT_EQ(titles(two.notes), c.notes.mid(0, 2));
    }
}

TEST_F(HomeLibraryStoreTest, MediaFiltersInSqlAgreeWithTheAudioRule) {
    fillMixedLibrary();
    // The audio rule exists twice, as a condition in the query and as hasAudio on a loaded note.
    // Running both sides of the trash checks that they split the same notes the same way.
    for (const bool trashed : {false, true}) {
        NoteLibraryQuery plain;
        plain.trashed = trashed;
        // The unfiltered list serves as the reference. Splitting it keeps its newest-first order,
        // so the two halves can be compared directly with the filtered loads.
        const QList<Note *> all = store->loadLibrary(plain, std::nullopt).notes;
        QStringList withAudio;
        QStringList withoutAudio;
        for (Note *n : all) {
            (ObjectStoreHomeLibraryStore::hasAudio(*n) ? withAudio : withoutAudio).append(n->title());
        }
        NoteLibraryQuery audio = plain;
        audio.audioOnly = true;
        NoteLibraryQuery text = plain;
        text.textOnly = true;
        EXPECT_EQ(titles(store->loadLibrary(audio, std::nullopt).notes), withAudio);
        EXPECT_EQ(titles(store->loadLibrary(text, std::nullopt).notes), withoutAudio);
    }
    QStringList sql;
    // The observer writes into the local list, so it has to be removed before the test returns.
    container->setStatementObserver([&](const QString &statement) { sql.append(statement); });
    NoteLibraryQuery audio;
    audio.audioOnly = true;
    store->loadLibrary(audio, 30);
    // The filter and the limit go to the database together.
    EXPECT_TRUE(std::any_of(sql.begin(), sql.end(), [](const QString &s) {
        // Both words must occur in the same statement. A limit applied afterwards in memory, or in
        // a separate query, would not satisfy this.
        return s.contains(QStringLiteral("localAudioPath")) && s.contains(QStringLiteral("LIMIT"));
    })) << sql.join('\n').toStdString();
    container->setStatementObserver({});
}

TEST_F(HomeLibraryStoreTest, AudioOnlyPageOfALargeLibraryFindsEveryAudioNote) {
    for (int i = 0; i < 100; ++i) {
        Note *n = note(QStringLiteral("note %1").arg(i), i);
        // Audio notes are 0, 10 and so on to 90, ten in all. The newest thirty notes are 70 to 99
        // and hold just three of them, so a limit applied before the filter would return 3 where
        // 10 are expected below.
        if (i % 10 == 0) {
            n->setLocalAudioPath(QStringLiteral("/a/%1.m4a").arg(i));
        }
    }
    store->save();
    NoteLibraryQuery audio;
    audio.audioOnly = true;
    EXPECT_EQ(store->loadLibrary(audio, 30).notes.size(), 10);
    // A limit of zero means no notes, not no limit, and the total is still counted.
    const HomeLibraryPage none = store->loadLibrary(NoteLibraryQuery(), 0);
    EXPECT_TRUE(none.notes.isEmpty());
    EXPECT_EQ(none.totalCount, 100);
}

TEST_F(HomeLibraryStoreTest, PinnedAreTheFourNewestOutsideTheTrash) {
    // Five pins at times 0 to 4 are one more than fits, so pin 0 has to drop out.
    for (int i = 0; i < 5; ++i) {
        note(QStringLiteral("pin %1").arg(i), i)->setIsPinned(true);
    }
    // At time 10 this would head the list if trashed notes were allowed in. The query below asks
    // for the trash itself, to show that even then the pinned list leaves it out.
    Note *trashed = note(QStringLiteral("trashed pin"), 10);
    trashed->setIsPinned(true);
    trashed->setIsTrashed(true);
    store->save();
    NoteLibraryQuery trash;
    trash.trashed = true;
    EXPECT_EQ(titles(store->loadLibrary(trash, std::nullopt).pinnedNotes),
              QStringList({"pin 4", "pin 3", "pin 2", "pin 1"}));
}

TEST_F(HomeLibraryStoreTest, TasksOfHiddenNotesAreLeftOut) {
    Note *open = note(QStringLiteral("open"), 1);
    Note *locked = note(QStringLiteral("locked"), 2);
    locked->setIsLocked(true);
    Note *trashed = note(QStringLiteral("trashed"), 3);
    trashed->setIsTrashed(true);
    Note *unlockedFlag = note(QStringLiteral("unlocked"), 4);
    // An explicit false must act like the unset flag on the first note: both keep their tasks
    // visible.
    unlockedFlag->setIsLocked(false);
    task(open, QStringLiteral("older"), 1);
    task(open, QStringLiteral("newer"), 9);
    task(locked, QStringLiteral("of locked"), 5);
    task(trashed, QStringLiteral("of trashed"), 6);
    // A task without a note is left out as well, although nothing marks it as hidden.
    task(nullptr, QStringLiteral("orphan"), 7);
    task(unlockedFlag, QStringLiteral("of unlocked"), 8);
    task(unlockedFlag, QStringLiteral("as new, added later"), 9); // a tie: the later one first
    store->save();
    QStringList shown;
    for (const NoteTask *t : store->loadLibrary(NoteLibraryQuery(), 30).tasks) {
        shown.append(t->title());
    }
    // The times are 9, 9, 8 and 1. The tasks at 5, 6 and 7 fall away with the locked note, the
    // trashed note and the missing note. The limit of 30 is far above what is listed here.
    EXPECT_EQ(shown, QStringList({"as new, added later", "newer", "of unlocked", "older"}));
}

TEST_F(HomeLibraryStoreTest, TasksOfALargeLibraryReachTheirNotesAsOneByOneLookupsWould) {
    // More notes than one batched read takes, some with two tasks, some hidden.
    QList<QUuid> noteIDs;
    for (int i = 0; i < 1'300; ++i) {
        Note *n = note(QStringLiteral("note %1").arg(i), i);
        // Ids are kept instead of pointers because the context is replaced further down and the
        // notes are then looked up afresh.
        noteIDs.append(n->id());
        if (i % 7 == 3) {
            n->setIsTrashed(true);
        } else if (i % 11 == 5) {
            n->setIsLocked(true);
        }
        task(n, QStringLiteral("task %1").arg(i), i);
        // Notes 0, 97 and so on to 1261 get a second task. Its time starts at 2,000, above the
        // highest first-task time of 1,299, so the two tasks of one note lie far apart in the list
        // and no two tasks share a time.
        if (i % 97 == 0) {
            task(n, QStringLiteral("task %1 again").arg(i), 2'000 + i);
        }
    }
    task(nullptr, QStringLiteral("orphan"), 5'000);
    store->save();

    // One note's record goes behind the store's back: its task keeps a key
    // that leads nowhere.
    const QUuid goneID = noteIDs[1'250];
    // With enforcement on, SQLite would not let the task keep a key to a deleted note. It is
    // switched back on right after the delete, so the rest of the test runs under the usual rules.
    container->execute(QStringLiteral("PRAGMA foreign_keys = OFF"), {}, StoreError::Kind::Save);
    container->execute(QStringLiteral(R"(DELETE FROM "Note" WHERE "id" = ?)"),
                       {Store::Values::toColumn(Store::Kind::Uuid, goneID)}, StoreError::Kind::Save);
    container->execute(QStringLiteral("PRAGMA foreign_keys = ON"), {}, StoreError::Kind::Save);

    // What each task answers when its note is looked up alone.
    QStringList expected;
    {
        // A separate context in its own block keeps these objects apart from the ones under test.
        // Only titles leave the block, copied into expected.
        StoreContext alone(container);
        const Store::FetchDescriptor all(
            Store::Predicate(),
            {Store::SortDescriptor(QStringLiteral("timestamp"), Store::SortDescriptor::Descending)});
        for (NoteTask *t : alone.fetch<NoteTask>(all)) {
            // Null for the orphan and for the task whose note was deleted, so both drop out of the
            // expected list just as hidden notes do.
            const Note *n = t->note();
            if (n && !n->isTrashed().value_or(false) && !n->isLocked().value_or(false)) {
                expected.append(t->title() + QStringLiteral(" -> ") + n->title());
            }
        }
    }

    // Fresh objects, except one note this context already holds with an unsaved title.
    context = std::make_unique<StoreContext>(container);
    // The store works on the context it is given, so a new context needs a new store before
    // anything else is read.
    store = std::make_unique<ObjectStoreHomeLibraryStore>(*context);
    // Note 1261 is neither trashed nor locked and has two tasks, so the load must attach both to
    // this very object instead of building another one or overwriting its unsaved title.
    Note *held = store->noteWithID(noteIDs[1'261]);
    ASSERT_NE(held, nullptr);
    held->setTitle(QStringLiteral("held here"));

    QStringList shown;
    QHash<QUuid, const Note *> noteOf;
    bool twiceSame = false;
    for (const NoteTask *t : store->loadLibrary(NoteLibraryQuery(), 30).tasks) {
        const Note *n = t->note();
        ASSERT_NE(n, nullptr);
        // The expected list was read from the database, where the held note still has its old
        // title, so that title is put in for it here.
        shown.append(t->title() + QStringLiteral(" -> ") +
                     (n == held ? QStringLiteral("note 1261") : n->title()));
        // Two tasks of one note must share a single Note object. Separate copies could drift apart
        // once one of them is edited.
        if (noteOf.contains(n->id())) {
            EXPECT_EQ(noteOf.value(n->id()), n) << qPrintable(t->title());
            twiceSame = true;
        }
        noteOf.insert(n->id(), n);
        // A direct lookup must give the same object too, so notes attached by the batched read are
        // known to the context.
        EXPECT_EQ(store->noteWithID(n->id()), n) << qPrintable(t->title());
    }
    // Shows that the comparison of shared notes really ran and was not skipped for lack of a note
    // with two tasks.
    EXPECT_TRUE(twiceSame);
    EXPECT_TRUE(noteOf.contains(held->id()));
    EXPECT_EQ(held->title(), QStringLiteral("held here"));
    EXPECT_FALSE(noteOf.contains(goneID));
    // Guards against two short lists agreeing by accident. Of 1,300 notes 287 are hidden and one
    // is deleted, which leaves 1,012 first tasks, and 11 second tasks bring the list to 1,023.
    EXPECT_GT(expected.size(), 1'000);
    EXPECT_EQ(shown, expected);
}

// Loads after the first take what they can from the last one: every change
// saved in between, here or elsewhere, is still seen by the next load.
TEST_F(HomeLibraryStoreTest, EachLoadSeesWhatChangedSinceTheLast) {
    Note *first = note(QStringLiteral("first"), 1);
    Note *second = note(QStringLiteral("second"), 2);
    task(first, QStringLiteral("a"), 1);
    task(second, QStringLiteral("b"), 2);
    task(first, QStringLiteral("c"), 3);
    store->save();
    // Runs a load and flattens it to one line: tasks with their notes, then notes, then the count.
    // Each call is itself a load, so it also sets the state that the next one starts from.
    const auto shown = [&] {
        const HomeLibraryPage page = store->loadLibrary(NoteLibraryQuery(), 30);
        QStringList tasks;
        for (const NoteTask *t : page.tasks) {
            tasks.append(t->title() + QStringLiteral(" of ") + t->note()->title());
        }
        return tasks.join(QStringLiteral(", ")) + QStringLiteral(" | ") +
               titles(page.notes).join(QStringLiteral(", ")) + QStringLiteral(" | ") +
               QString::number(page.totalCount);
    };
    EXPECT_EQ(shown(), QStringLiteral("c of first, b of second, a of first | second, first | 2"));

    // A second context on the same container: its saves bypass the first context's objects but use
    // the same container.
    StoreContext elsewhere(container);
    auto elsewhereStore = std::make_unique<ObjectStoreHomeLibraryStore>(elsewhere);
    // A second container on the same file, so its saves do not pass through the first container at
    // all.
    StoreContext otherFile(StoreContainer::open(container->filePath(), LibrarySchema::accountSchema()));
    auto otherStore = std::make_unique<ObjectStoreHomeLibraryStore>(otherFile);
    // Finds a task by title among those the given store lists, so a task of a trashed or locked
    // note is not found. The callers use the result at once and therefore name tasks that are
    // visible at that step.
    const auto taskThere = [](ObjectStoreHomeLibraryStore &there, const QString &title) {
        for (NoteTask *t : there.loadLibrary(NoteLibraryQuery(), 30).tasks) {
            if (t->title() == title) {
                return t;
            }
        }
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<NoteTask *>(nullptr);
    };
    struct Change {
        const char *name;
        std::function<void()> make;
        QString expected;
    };
    // The steps build on each other and must run in this order. The task renamed to b2 in the
    // first step, for example, keeps that title in later expectations, and the note trashed here
    // is the one put back afterwards.
    const QList<Change> changes{
        {"a task renamed elsewhere",
         [&] {
             taskThere(*elsewhereStore, QStringLiteral("b"))->setTitle(QStringLiteral("b2"));
             elsewhereStore->save();
         },
         "c of first, b2 of second, a of first | second, first | 2"},
        {"a task deleted elsewhere",
         [&] {
             elsewhereStore->deleteTask(taskThere(*elsewhereStore, QStringLiteral("a")));
             elsewhereStore->save();
         },
         "c of first, b2 of second | second, first | 2"},
        {"a task added elsewhere",
         [&] {
             auto *added = new NoteTask;
             added->setId(QUuid::createUuid());
             added->setTitle(QStringLiteral("d"));
             added->setTimestamp(at(4));
             elsewhereStore->noteWithID(second->id())->appendTask(added);
             elsewhereStore->save();
         },
         "d of second, c of first, b2 of second | second, first | 2"},
        {"a note renamed elsewhere",
         [&] {
             elsewhereStore->noteWithID(first->id())->setTitle(QStringLiteral("first!"));
             elsewhereStore->save();
         },
         "d of second, c of first!, b2 of second | second, first! | 2"},
        {"a note trashed here",
         [&] {
             // Trashing one note has to change all three parts of the line: its tasks d and b2 go,
             // the note goes, and the count falls from 2 to 1.
             second->setIsTrashed(true);
             store->save();
         },
         "c of first! | first! | 1"},
        {"the note put back through another connection",
         [&] {
             otherStore->noteWithID(second->id())->setIsTrashed(false);
             otherStore->save();
         },
         "d of second, c of first!, b2 of second | second, first! | 2"},
        {"a task renamed through another connection",
         [&] {
             taskThere(*otherStore, QStringLiteral("c"))->setTitle(QStringLiteral("c2"));
             otherStore->save();
         },
         "d of second, c2 of first!, b2 of second | second, first! | 2"},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        EXPECT_EQ(shown(), change.expected);
        // The second call covers the load that finds nothing new and must still give the same full
        // answer.
        EXPECT_EQ(shown(), change.expected); // and again with nothing changed
    }
}

TEST_F(HomeLibraryStoreTest, TargetedReads) {
    Note *waiting = note(QStringLiteral("waiting"), 1);
    waiting->setLocalAudioPath(QStringLiteral("/a/1.m4a"));
    // A failed upload still counts as waiting, so this note must be returned.
    waiting->setIsUploadFailed(true);
    Note *uploaded = note(QStringLiteral("uploaded"), 2);
    uploaded->setLocalAudioPath(QStringLiteral("/a/2.m4a"));
    // A server id marks the note as uploaded and takes it off the waiting list, although it still
    // has a local file.
    uploaded->setServerNoteId(QStringLiteral("7"));
    Note *trashedWaiting = note(QStringLiteral("trashed waiting"), 3);
    trashedWaiting->setLocalAudioPath(QStringLiteral("/a/3.m4a"));
    trashedWaiting->setIsTrashed(true);
    NoteTask *t = task(waiting, QStringLiteral("t"), 1);
    store->save();

    EXPECT_EQ(titles(store->notesAwaitingUpload()), QStringList({"waiting"}));
    // Compares pointers, so the lookup has to return the object this context already holds, not an
    // equal copy.
    EXPECT_EQ(store->noteWithID(uploaded->id()), uploaded);
    EXPECT_EQ(store->noteWithID(QUuid::createUuid()), nullptr);
    EXPECT_EQ(store->taskWithID(t->id()), t);
    EXPECT_EQ(store->taskWithID(QUuid::createUuid()), nullptr);
}

TEST_F(HomeLibraryStoreTest, ServerPagesGoThroughTheSyncStoreAndAFailureLeavesTheContextAsBefore) {
    FetchNoteDTO first;
    first.id = 1;
    first.title = QStringLiteral("from server");
    FetchNoteDTO untitled;
    untitled.id = 3;
    store->upsertServerNotes({first, untitled});
    // The server page is stored by the call itself: no separate save is needed and nothing stays
    // pending.
    EXPECT_FALSE(context->hasChanges());
    QStringList stored = titles(store->loadLibrary(NoteLibraryQuery(), std::nullopt).notes);
    // The order of these two is not under test. Sorted, the capital U comes before the small f.
    stored.sort();
    EXPECT_EQ(stored, QStringList({"Untitled Note", "from server"}));
    EXPECT_EQ(store->noteWithServerID(QStringLiteral("1"))->title(), QStringLiteral("from server"));
    EXPECT_EQ(store->noteWithServerID(QStringLiteral("2")), nullptr);

    // The library refuses one row, as a full disk would.
    container->execute(
        QStringLiteral(R"(CREATE TRIGGER refuse BEFORE INSERT ON "Note" )"
                       R"(WHEN NEW."title" = 'fail' BEGIN SELECT RAISE(ABORT, 'refused'); END)"),
        {}, StoreError::Kind::Save);
    // A local change that is still unsaved when the server page fails. The checks below expect no
    // pending changes and a total of 2, so it is dropped with the failed page and not saved along
    // with it.
    Note *pending = note(QStringLiteral("unsaved local"), 5);
    Q_UNUSED(pending);
    FetchNoteDTO broken;
    broken.id = 2;
    broken.title = QStringLiteral("fail");
    EXPECT_THROW(store->upsertServerNotes({broken}), StoreError);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(store->loadLibrary(NoteLibraryQuery(), std::nullopt).totalCount, 2);
    EXPECT_EQ(store->noteWithServerID(QStringLiteral("2")), nullptr);
}

TEST(TrashCountdownTest, DaysLeftBeforeThePurge) {
    const QTimeZone berlin("Europe/Berlin");
    // Noon, four days before the end of summer time in Berlin.
    const QDateTime now(QDate(2026, 10, 21), QTime(12, 0), berlin);
    struct Case {
        const char *name;
        std::optional<QDateTime> deletedAt;
        std::optional<int> days;
    };
    // The days left are whole days until 30 days after the deletion, rounded down and never below
    // zero. One second after deletion 29 days and 23:59:59 remain, which gives 29. After 29 days
    // and a minute less than a day remains, which gives 0. Without a deletion time there is no
    // number at all.
    const QList<Case> cases = {
        {"none", std::nullopt, std::nullopt},
        {"justNow", now, 30},
        {"aSecondAgo", now.addSecs(-1), 29},
        {"29DaysAgo", now.addDays(-29), 1},
        {"29DaysAndAMinuteAgo", now.addDays(-29).addSecs(-60), 0},
        {"30DaysAgo", now.addDays(-30), 0},
        {"longAgo", now.addDays(-400), 0},
        // Calendar days across the clock change still count whole.
        {"acrossClockChange", QDateTime(QDate(2026, 9, 25), QTime(12, 0), berlin), 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optional, so the first row passes only if the result is empty, not zero.
        EXPECT_EQ(TrashCountdown::trashDaysRemaining(c.deletedAt, now, berlin), c.days);
    }
}

} // namespace
