/*
 * Checks the life of a note in the trash: moving it there, undoing that, restoring it, deleting it
 * for good and emptying the trash. The model asks the backend first for a synced note and changes
 * the local one after acceptance, while a never synced note is moved or restored without a
 * request. The tests read the recorded request bodies, the stored notes, the events and the sync
 * stamp to see which steps took place. Failed answers and saves must leave the note where it was,
 * with no unsaved changes.
 */
#include "HomeModelFixture.h"

#include "home/AccountAudioFiles.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

ScriptedResponse envelope(bool success) {
    return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                           QByteArray(success ? "true" : "false") +
                                           R"(,"message":"ok","errors":[],"data":null})");
}

class TrashTest : public HomeModelTest {
protected:
    TrashTest() { make(); }
    Note *synced(const QString &title, const QString &serverId, qint64 time) {
        // Nothing is saved here, so callers set up what else they need and then save the store
        // once.
        Note *n = note(title, time);
        n->setServerNoteId(serverId);
        return n;
    }
    QList<QJsonObject> bodies(const QByteArray &method, const QString &path) const {
        QList<QJsonObject> list;
        for (const auto &request : server.requests(method, path)) {
            list.append(QJsonDocument::fromJson(request.body).object());
        }
        return list;
    }
    int eventCount(const QString &name) const {
        // Counts over the whole test so far, so an expected total includes earlier actions.
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const AnalyticsEvent &e) { return e.name() == name; }));
    }
};

TEST_F(TrashTest, MovingToTheTrash) {
    struct Case {
        const char *name;
        QString serverId;
        std::optional<ScriptedResponse> answer;
        int failingSaves;
        qint64 sentId; // 0: nothing sent
        bool trashed;
    };
    // "+42" counts as synced and is sent as 42, but " 42" is taken for a local id, so that note
    // goes to the trash without a request. A refused task action would show an error for such an
    // id; here it is no error.
    const QList<Case> cases = {
        {"synced", "42", envelope(true), 0, 42, true},
        {"plusSign", "+42", envelope(true), 0, 42, true},
        {"neverSynced", "", std::nullopt, 0, 0, true},
        {"leadingSpaceIsLocal", " 42", std::nullopt, 0, 0, true},
        {"refused", "42", envelope(false), 0, 42, false},
        {"unauthorized", "42", ScriptedResponse::json(401, "{}"), 0, 42, false},
        {"saveFails", "42", envelope(true), 1, 42, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        // Builds the model anew, so that the undo candidate and the error of the previous case are
        // gone.
        make();
        server.clearRequests();
        appDefaults.remove(QStringLiteral("last_sync_date"));
        Note *n = note(QStringLiteral("n"), 1);
        n->setServerNoteId(c.serverId.isEmpty() ? std::nullopt : std::optional<QString>(c.serverId));
        store->save();
        if (c.answer) {
            server.route("DELETE", "/api/v1/notes", *c.answer);
        }
        failing.failingSaves = c.failingSaves;
        run(model->moveToTrash(n));
        failing.failingSaves = 0;
        const auto sent = bodies("DELETE", "/api/v1/notes");
        // The sentId of 0 stands for no request at all, and the ASSERT guards the indexing below.
        ASSERT_EQ(sent.size(), c.sentId ? 1 : 0);
        if (c.sentId) {
            EXPECT_EQ(sent[0].value("note_id").toInteger(), c.sentId);
            // Moving to the trash sends delete_type 1; deleting for good sends 2 to the same path.
            EXPECT_EQ(sent[0].value("delete_type").toInteger(), 1);
        }
        EXPECT_EQ(n->isTrashed().value_or(false), c.trashed);
        EXPECT_EQ(n->deletedAt().has_value(), c.trashed);
        // The note is offered for undo just when it really moved, so a failed move leaves nothing
        // to undo.
        EXPECT_EQ(model->recentlyTrashed() == n, c.trashed);
        EXPECT_EQ(model->actionError().has_value(), !c.trashed);
        EXPECT_FALSE(context->hasChanges());
        // The plain sync stamp follows every accepted request, and only those.
        EXPECT_EQ(appDefaults.contains(QStringLiteral("last_sync_date")),
                  c.sentId && (c.trashed || c.failingSaves > 0));
    }
}

TEST_F(TrashTest, LockedNotesMoveOnlyWhenUnlocked) {
    Note *n = note(QStringLiteral("locked"), 1);
    n->setIsLocked(true);
    store->save();
    // A locked note is left alone silently, with neither a change nor an error message.
    run(model->moveToTrash(n));
    EXPECT_FALSE(n->isTrashed().value_or(false));
    EXPECT_FALSE(model->actionError());
    model->selectNote(n);
    ASSERT_TRUE(runSync(model->unlockSelectedNote()));
    run(model->moveToTrash(n));
    EXPECT_TRUE(n->isTrashed().value_or(false));
}

TEST_F(TrashTest, UndoAndRestore) {
    server.route("DELETE", "/api/v1/notes", envelope(true));
    server.route("PUT", "/api/v1/notes/update", envelope(true));
    EXPECT_EQ(runSync(model->undoTrash()), nullptr) << "nothing to undo";
    Note *n = synced(QStringLiteral("n"), QStringLiteral("42"), 1);
    Note *other = note(QStringLiteral("other"), 2);
    store->save();
    run(model->moveToTrash(n));
    // Selects another note so that the undo has a selection to clear.
    model->selectNote(other);
    EXPECT_EQ(runSync(model->undoTrash()), n);
    // Compared with false itself, so the flag must be set and not merely absent.
    EXPECT_EQ(n->isTrashed(), false);
    EXPECT_FALSE(n->deletedAt());
    EXPECT_EQ(model->selectedNote(), nullptr);
    EXPECT_EQ(model->recentlyTrashed(), nullptr);
    const auto restores = bodies("PUT", "/api/v1/notes/update");
    ASSERT_EQ(restores.size(), 1);
    EXPECT_EQ(restores[0].value("note_id").toInteger(), 42);
    EXPECT_TRUE(restores[0].value("restore_from_trash").toBool());
    EXPECT_EQ(eventCount("note_restored"), 1);

    // A failed restore uses the undo up and leaves the note in the trash.
    run(model->moveToTrash(n));
    server.route("PUT", "/api/v1/notes/update", envelope(false));
    // The note is in the trash again and the backend refuses, so the undo returns null. The
    // candidate is cleared all the same, and a second undo could not retry.
    EXPECT_EQ(runSync(model->undoTrash()), nullptr);
    EXPECT_TRUE(n->isTrashed().value_or(false));
    EXPECT_EQ(model->recentlyTrashed(), nullptr);
    EXPECT_TRUE(model->actionError());

    // Restoring a note outside the trash still asks the backend.
    server.route("PUT", "/api/v1/notes/update", envelope(true));
    server.clearRequests();
    // This note has no server id, so the restore succeeds locally and the request count stays at
    // 0.
    EXPECT_TRUE(runSync(model->restoreNote(other)));
    EXPECT_EQ(server.requests("PUT", "/api/v1/notes/update").size(), 0) << "other was never synced";
}

TEST_F(TrashTest, DeletingForGoodRemovesTheNoteItsChildrenAndItsRecording) {
    server.route("DELETE", "/api/v1/notes", envelope(true));
    const QString audio = AccountAudioFiles::audioDirectory(42, dataDir.path());
    QDir().mkpath(audio);
    // The temporary creates an empty file and closes it at the end of the statement, which is
    // enough to check for its existence.
    QFile(audio + QStringLiteral("/R.m4a")).open(QIODevice::WriteOnly);
    Note *n = synced(QStringLiteral("n"), QStringLiteral("42"), 1);
    n->setLocalAudioPath(audio + QStringLiteral("/R.m4a"));
    task(n, QStringLiteral("t"), 1);
    Note *live = synced(QStringLiteral("live"), QStringLiteral("43"), 2);
    store->save();
    // The empty request list shows that the trash check comes before the backend is asked.
    EXPECT_FALSE(runSync(model->deletePermanently(live))) << "not in the trash";
    EXPECT_TRUE(server.requests().isEmpty());

    n->setIsTrashed(true);
    store->save();
    model->setSelection(HomeDestination(HomeDestination::Kind::trash));
    model->selectNote(n);
    // Fails a single save: nothing resets the counter, and the second deletion below succeeds. The
    // recording goes last because a file cannot be rolled back as the note can.
    failing.failingSaves = 1;
    EXPECT_FALSE(runSync(model->deletePermanently(n)));
    EXPECT_TRUE(QFile::exists(audio + QStringLiteral("/R.m4a"))) << "kept until the save succeeds";
    EXPECT_FALSE(context->hasChanges());
    EXPECT_NE(store->noteWithID(n->id()), nullptr);

    // Copied while the note still exists, since the pointer must not be used after the deletion.
    const QUuid id = n->id();
    EXPECT_TRUE(runSync(model->deletePermanently(n)));
    EXPECT_EQ(bodies("DELETE", "/api/v1/notes").last().value("delete_type").toInteger(), 2);
    EXPECT_EQ(store->noteWithID(id), nullptr);
    // The note's task has to go with it, or it would be left without an owner.
    EXPECT_TRUE(store->loadLibrary(NoteLibraryQuery(), 30).tasks.isEmpty());
    EXPECT_FALSE(QFile::exists(audio + QStringLiteral("/R.m4a")));
    EXPECT_EQ(model->selectedNote(), nullptr);
    // Two attempts but one event: the one whose save failed reports nothing.
    EXPECT_EQ(eventCount("note_permanently_deleted"), 1);
}

TEST_F(TrashTest, EmptyingTheTrash) {
    EXPECT_TRUE(runSync(model->emptyTrash()));
    EXPECT_FALSE(model->isMutating());

    for (int i = 1; i <= 3; ++i) {
        Note *n = synced(QStringLiteral("t%1").arg(i), QString::number(i), i);
        // Set directly, so no request is sent and no undo candidate arises before the trash is
        // emptied.
        n->setIsTrashed(true);
    }
    store->save();
    server.routeHandler("DELETE", "/api/v1/notes", [](const RecordedRequest &request) {
        const qint64 id = QJsonDocument::fromJson(request.body).object().value("note_id").toInteger();
        // The middle note fails, so the result also shows that one failure does not keep the
        // others from being deleted: t1 and t3 go, with two events, and t2 stays.
        return id == 2 ? ScriptedResponse::json(500, "{}") : envelope(true);
    });
    EXPECT_FALSE(runSync(model->emptyTrash()));
    EXPECT_EQ(model->actionError(),
              QStringLiteral("Some notes couldn’t be deleted. Check your connection and try again."));
    EXPECT_EQ(eventCount("note_permanently_deleted"), 2);
    NoteLibraryQuery trash;
    trash.trashed = true;
    EXPECT_EQ(titles(store->loadLibrary(trash, std::nullopt).notes), QStringList({"t2"}));
    EXPECT_FALSE(context->hasChanges());

    // With reads failing the trash cannot be listed, which is reported as a load error and must
    // not pass for an empty trash, whose result is true.
    failing.failReads = true;
    EXPECT_FALSE(runSync(model->emptyTrash()));
    EXPECT_TRUE(model->loadError());
}

} // namespace
