/*
 * Checks the edits a user makes to a note through the model: pin, tag, lock, local save and
 * creation. An edit of a synced note sends the whole note, stores the backend's answer and leaves
 * no pending changes when it fails. The fixture saves one target note before it builds the model,
 * and the tests compare what was sent, what is stored and which error is shown. The last test runs
 * two models over one container to check that a note which reaches both is stored once.
 */
#include "HomeModelFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString saveFailedText =
    QStringLiteral("The change couldn’t be saved. Try again. If it persists, refresh your notes.");
const QString unsyncedText =
    QStringLiteral("This note hasn’t finished syncing. Refresh your notes and try again.");

// `pinned` and `locked` are raw JSON. With the default null the answer says nothing about the
// flag, and the model keeps the value it sent: the accepted row below ends up pinned although the
// answer has null there.
ScriptedResponse updated(const QByteArray &title, const QByteArray &pinned = "null",
                         const QByteArray &locked = "null", bool success = true) {
    return ScriptedResponse::json(
        200, R"({"status_code":200,"success":)" + QByteArray(success ? "true" : "false") +
                 R"(,"message":"ok","errors":[],"data":{"id":42,"title":")" + title +
                 R"(","text":"server text","isPinned":)" + pinned + R"(,"isLocked":)" + locked + "}}");
}

// Holds the backend's answer to a new note until `holding` ends, so that
// something else can happen between the backend creating the note and the
// model storing it.
class HeldNoteRepository : public NoteRepository {
public:
    using NoteRepository::NoteRepository;
    // Cleared by the test to let the answer through; createNote() looks at it about once a
    // millisecond.
    bool holding = true;
    // Tells the test that the backend's answer has arrived while the model has not yet received
    // it.
    bool answered = false;
    QCoro::Task<NoteDTO> createNote(CreateNoteRequest request, RequestContext context = {}) override {
        auto creating = NoteRepository::createNote(std::move(request), std::move(context));
        NoteDTO answer = co_await std::move(creating);
        answered = true;
        // Awaiting the sleep gives control back to the event loop, so a second model can work on
        // the same thread in the meantime. A blocking sleep would stop both.
        while (holding) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        co_return answer;
    }
};

class NoteEditsTest : public HomeModelTest {
protected:
    NoteEditsTest() {
        target = note(QStringLiteral("Plan"), 1);
        target->setText(QStringLiteral("local text"));
        target->setServerNoteId(QStringLiteral("42"));
        target->setTagId(5);
        target->setTagName(QStringLiteral("Work"));
        store->save();
        make();
    }

    // Holds the updates since the last clearRequests() in the order sent, so value(0) is the first
    // of the current step, or an empty object if none was sent.
    QList<QJsonObject> sentBodies() const {
        QList<QJsonObject> bodies;
        for (const auto &request : server.requests("PUT", "/api/v1/notes/update")) {
            bodies.append(QJsonDocument::fromJson(request.body).object());
        }
        return bodies;
    }

    // The same note serves for a whole test, so the tables put its fields back before each row.
    Note *target = nullptr;
};

// Toggling the pin is an update of the whole note: title, text, tag and lock go along as they are,
// and only is_pinned is turned round.
TEST_F(NoteEditsTest, StarringSendsTheWholeNoteAndStoresTheAnswer) {
    struct Case {
        const char *name;
        QString serverId;
        ScriptedResponse answer;
        int failingSaves;
        bool sent;
        QString message; // empty: success
    };
    // The server id has to be a whole number from its first character to its last. "+42" is sent
    // as 42, while a missing id, "4a" and " 42" are turned down before a request is made.
    const QList<Case> cases = {
        {"accepted", "42", updated("Plan (server)"), 0, true, QString()},
        {"plusSign", "+42", updated("Plan (server)", "true"), 0, true, QString()},
        {"notSynced", "", updated("x"), 0, false, unsyncedText},
        {"letters", "4a", updated("x"), 0, false, unsyncedText},
        {"leadingSpace", " 42", updated("x"), 0, false, unsyncedText},
        {"refused", "42", updated("x", "true", "null", false), 0, true, saveFailedText},
        {"saveFails", "42", updated("Plan (server)"), 1, true, saveFailedText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // An empty string in the table stands for no id at all.
        target->setServerNoteId(c.serverId.isEmpty() ? std::nullopt : std::optional<QString>(c.serverId));
        // An accepted row leaves the note pinned and with the server's title and text, so the
        // starting values are restored and saved for the next one.
        target->setIsPinned(false);
        target->setTitle(QStringLiteral("Plan"));
        target->setText(QStringLiteral("local text"));
        store->save();
        server.route("PUT", "/api/v1/notes/update", c.answer);
        failing.failingSaves = c.failingSaves;
        run(model->togglePinned(target));
        failing.failingSaves = 0;

        const auto bodies = sentBodies();
        ASSERT_EQ(bodies.size(), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(bodies[0].value("note_id").toInteger(), 42);
            EXPECT_EQ(bodies[0].value("title").toString(), QStringLiteral("Plan"));
            EXPECT_EQ(bodies[0].value("text").toString(), QStringLiteral("local text"));
            EXPECT_TRUE(bodies[0].value("is_pinned").toBool());
            EXPECT_FALSE(bodies[0].value("is_locked").toBool());
            EXPECT_EQ(bodies[0].value("tag_id").toInteger(), 5);
            // Media ids are left out of this edit altogether, not sent as an empty list.
            EXPECT_FALSE(bodies[0].contains("media_file_ids"));
        }
        EXPECT_FALSE(model->isMutating());
        EXPECT_FALSE(context->hasChanges());
        if (c.message.isEmpty()) {
            EXPECT_FALSE(model->actionError());
            EXPECT_TRUE(target->isPinned());
            EXPECT_EQ(target->title(), QStringLiteral("Plan (server)"));
            EXPECT_EQ(target->text(), QStringLiteral("server text"));
            EXPECT_EQ(target->lastEdited(), clock.now());
        } else {
            EXPECT_EQ(model->actionError(), c.message);
            // This holds for the saveFails row too: the backend has accepted the pin, but the
            // local note goes back to its last saved state.
            EXPECT_FALSE(target->isPinned());
            EXPECT_EQ(target->title(), QStringLiteral("Plan"));
        }
    }
}

// Clearing a tag shows as a body without tag_id, so keeping one must send the stored id 5 again.
// The answer carries no tag, which means the stored id and name have to come from the requested
// change.
TEST_F(NoteEditsTest, TagsAreKeptSetOrCleared) {
    server.route("PUT", "/api/v1/notes/update", updated("Plan"));
    TagItem personal;
    personal.id = 9;
    personal.name = QStringLiteral("Personal");
    struct Case {
        const char *name;
        HomeViewModel::TagChange change;
        std::optional<qint64> sent;
        std::optional<qint64> tagId;
        std::optional<QString> tagName;
    };
    const QList<Case> cases = {
        {"keep", HomeViewModel::TagChange::keep(), 5, 5, QStringLiteral("Work")},
        {"set", HomeViewModel::TagChange::set(personal), 9, 9, QStringLiteral("Personal")},
        {"clear", HomeViewModel::TagChange::clear(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        target->setTagId(5);
        target->setTagName(QStringLiteral("Work"));
        store->save();
        server.clearRequests();
        EXPECT_TRUE(
            runSync(model->updateNote(target, QStringLiteral("Plan"), QStringLiteral("t"), c.change)));
        const QJsonObject body = sentBodies().value(0);
        EXPECT_EQ(body.contains("tag_id"), c.sent.has_value());
        if (c.sent) {
            EXPECT_EQ(body.value("tag_id").toInteger(), *c.sent);
        }
        EXPECT_EQ(target->tagId(), c.tagId);
        EXPECT_EQ(target->tagName(), c.tagName);
    }
}

TEST_F(NoteEditsTest, LocksNeedTheOwnerOnlyToComeOff) {
    // With null for both flags the answer leaves the sent values standing, so one route serves for
    // adding the lock and for removing it.
    server.route("PUT", "/api/v1/notes/update", updated("Plan", "null", "null"));
    Note *other = note(QStringLiteral("other"), 2);
    other->setIsLocked(true);
    store->save();

    // Adding a lock asks nothing and closes whichever note was unlocked.
    model->selectNote(other);
    ASSERT_TRUE(runSync(model->unlockSelectedNote()));
    // The unlock above has already asked the owner, so the count starts again to show only what
    // toggleLock() asks.
    unlocker.calls = 0;
    EXPECT_TRUE(runSync(model->toggleLock(target)));
    EXPECT_EQ(unlocker.calls, 0);
    EXPECT_TRUE(target->isLocked().value_or(false));
    EXPECT_FALSE(sentBodies().value(0).value("is_pinned").toBool());
    EXPECT_TRUE(sentBodies().value(0).value("is_locked").toBool());
    EXPECT_FALSE(model->unlockedNoteID());

    // A locked note that is not the unlocked one: asked, then nothing sent.
    server.clearRequests();
    // The owner is asked once and agrees, yet the lock stays and no error appears: agreeing to the
    // removal does not replace opening the note first.
    EXPECT_FALSE(runSync(model->toggleLock(target)));
    EXPECT_EQ(unlocker.calls, 1);
    EXPECT_TRUE(sentBodies().isEmpty());
    EXPECT_FALSE(model->actionError());

    // Starring it does nothing either.
    run(model->togglePinned(target));
    EXPECT_TRUE(sentBodies().isEmpty());

    // Cancelled authentication.
    model->selectNote(target);
    // The note is now the unlocked one, so only the owner's answer can still stop the removal.
    ASSERT_TRUE(runSync(model->unlockSelectedNote()));
    unlocker.answer = false;
    // Having just unlocked the note does not spare the question; the removal asks again, and a
    // refusal is reported instead of passing silently.
    EXPECT_FALSE(runSync(model->toggleLock(target)));
    EXPECT_EQ(model->actionError(),
              QStringLiteral("The note remains locked. Authenticate to remove its lock."));
    EXPECT_TRUE(sentBodies().isEmpty());

    // The unlocked note with a fresh authentication loses its lock.
    unlocker.answer = true;
    EXPECT_TRUE(runSync(model->toggleLock(target)));
    // The default given to toBool() is the opposite of the expected value, so a body without
    // is_locked fails the check instead of passing as false. The line below does the same with
    // value_or().
    EXPECT_FALSE(sentBodies().value(0).value("is_locked").toBool(true));
    EXPECT_FALSE(target->isLocked().value_or(true));
    // The note remains the unlocked one after its lock has been removed.
    EXPECT_EQ(model->unlockedNoteID(), target->id());
    EXPECT_EQ(unlocker.reasons.last(), QStringLiteral("Remove the lock from this note"));
}

TEST_F(NoteEditsTest, LocalSaveRollsBackWithoutReloadingWhenItFails) {
    // Loads the list before the edits, so that its size can be compared after the failed save.
    model->reloadFromLibrary();
    target->setPublishedUrl(QStringLiteral("https://share.example/1"));
    model->saveLocalChanges();
    EXPECT_FALSE(model->actionError());
    EXPECT_FALSE(context->hasChanges());

    target->setPublishedUrl(QStringLiteral("https://share.example/2"));
    // A pending insert beside a pending field change, so the rollback has both kinds to undo. The
    // returned pointer is not kept, because the note does not survive the rollback.
    note(QStringLiteral("pending"), 5);
    failing.failingSaves = 1;
    model->saveLocalChanges();
    EXPECT_EQ(model->actionError(), QStringLiteral("The change couldn’t be saved on this computer."));
    EXPECT_FALSE(context->hasChanges());
    // Back to the last saved address, the one ending in 1, not to the unset value from before the
    // first save.
    EXPECT_EQ(target->publishedUrl(), QStringLiteral("https://share.example/1"));
    // The list still holds the target alone; the pending note did not get into it.
    EXPECT_EQ(model->notes().size(), 1);
}

// Creation counts as done only when the backend has accepted the note and the save has succeeded.
// Each failing row must leave no note in the library and the model where it was.
TEST_F(NoteEditsTest, CreatingANoteStoresTheBackendsVersionAndSelectsIt) {
    struct Case {
        const char *name;
        ScriptedResponse answer;
        int failingSaves;
        bool created;
    };
    // The title differs from the one sent, to show which of the two is stored, and the null
    // summary has to end up as an empty one.
    const QByteArray created = R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":)"
                               R"({"id":77,"title":"Groceries from server","text":"milk","summary":null}})";
    const QList<Case> cases = {
        {"created", ScriptedResponse::json(200, created), 0, true},
        {"refused",
         ScriptedResponse::json(200, R"({"status_code":200,"success":false,"message":"no","errors":[]})"), 0,
         false},
        {"saveFails", ScriptedResponse::json(200, created), 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row drops the selection and the error of the row before.
        make();
        // Starting in the trash makes the destination show the outcome: success moves to the
        // notes, failure stays here.
        model->selectDestination(HomeDestination::Kind::trash);
        server.clearRequests();
        server.route("POST", "/api/v1/notes", c.answer);
        failing.failingSaves = c.failingSaves;
        EXPECT_EQ(runSync(model->createNote(QStringLiteral("Groceries"), QStringLiteral("milk "))),
                  c.created);
        failing.failingSaves = 0;
        const auto requests = server.requests("POST", "/api/v1/notes");
        ASSERT_EQ(requests.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
        EXPECT_EQ(body.value("title").toString(), QStringLiteral("Groceries"));
        // The trailing space is sent as typed; the text is not trimmed.
        EXPECT_EQ(body.value("text").toString(), QStringLiteral("milk "));
        EXPECT_FALSE(body.contains("tag_id"));
        EXPECT_FALSE(body.value("is_pinned").toBool(true));
        EXPECT_FALSE(body.value("is_locked").toBool(true));
        EXPECT_FALSE(context->hasChanges());
        NoteLibraryQuery search;
        // The sent and the returned title both contain this word and the fixture's "Plan" does
        // not, so the search gives one hit after a success and none after a failure.
        search.search = QStringLiteral("Groceries");
        const auto stored = store->loadLibrary(search, std::nullopt).notes;
        ASSERT_EQ(stored.size(), c.created ? 1 : 0);
        if (c.created) {
            Note *n = stored[0];
            EXPECT_EQ(n->title(), QStringLiteral("Groceries from server"));
            EXPECT_EQ(n->serverNoteId(), QStringLiteral("77"));
            EXPECT_EQ(n->summary(), QString());
            // The answer carries no times, so the note is stamped with the current time of the
            // test clock.
            EXPECT_EQ(n->timestamp(), clock.now());
            EXPECT_EQ(n->isUploadFailed(), false);
            EXPECT_EQ(n->isLocked(), false);
            EXPECT_EQ(model->selectionKind(), HomeDestination::Kind::notes);
            EXPECT_EQ(model->selectedNote(), n);
            EXPECT_FALSE(model->actionError());
            // Removed so that the rows after this one start without a match; otherwise the
            // saveFails row would find one note where it expects none.
            store->deleteNote(n);
            store->save();
        } else {
            EXPECT_EQ(model->selectionKind(), HomeDestination::Kind::trash);
            EXPECT_EQ(model->actionError(), saveFailedText);
        }
    }
}

// The first model is held between the backend's answer and its own save, and the second stores
// note 77 in that gap. If the first then inserted the answer without looking for that server id,
// the library would hold three notes instead of two.
TEST_F(NoteEditsTest, ANewNoteAReconciliationStoredFirstIsAdoptedNotDoubled) {
    routeTail();
    server.route("POST", "/api/v1/notes",
                 ScriptedResponse::json(200,
                                        R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                                        R"("data":{"id":77,"title":"Groceries","text":"milk"}})"));
    // This page gives the second model the same server id, 77, that the creation's answer gives
    // the first.
    server.route("GET", "/api/v1/notes", notesPage(1, 1, 1, 77));
    HeldNoteRepository held{api, appDefaults, clock};
    HomeDependencies deps = dependencies();
    deps.noteRepository = &held;
    // Only this model gets the held repository; the second is built from the plain dependencies,
    // so its refresh does not wait.
    model = std::make_unique<HomeViewModel>(failing, deps);

    // A second model over a context of its own reconciles with the backend
    // while the first one waits for its answer.
    StoreContext otherContext(container);
    ObjectStoreHomeLibraryStore otherStore(otherContext);
    HomeViewModel other(otherStore, dependencies());

    Started<bool> creating(model->createNote(QStringLiteral("Groceries"), QStringLiteral("milk")));
    // The refresh may start only once the backend has answered, since before that the first model
    // is not yet at the point under test.
    ASSERT_TRUE(waitUntil([&] { return held.answered; }));
    run(other.refresh());
    // Confirms that the second model really stored the note first; without that the final count
    // would prove nothing about adoption.
    ASSERT_TRUE(otherStore.noteWithServerID(QStringLiteral("77")));
    held.holding = false;

    EXPECT_TRUE(finish(creating));
    EXPECT_FALSE(model->actionError());
    EXPECT_EQ(server.requests("POST", "/api/v1/notes").size(), 1);
    Note *selected = model->selectedNote();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->serverNoteId(), QStringLiteral("77"));
    EXPECT_EQ(model->selectionKind(), HomeDestination::Kind::notes);
    EXPECT_FALSE(context->hasChanges());
    // Counts from a new context, so that notes saved by either model are seen and nothing held in
    // memory is.
    StoreContext fresh(container);
    EXPECT_EQ(fresh.fetchCount<Note>(), 2); // the note of the fixture and the created one
}

} // namespace
