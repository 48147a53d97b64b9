/*
 * Runs the model against a scripted server and checks that attachment, tag and craft edits keep
 * the request sent, the stored note and the reported error in step. The table-driven cases start
 * from reset(), which rebuilds the owner note, and force a failure through the server's answer or
 * through a count of failing saves. The repeated check that the context has no changes shows that
 * an edit leaves nothing behind for a later save to commit.
 */
#include "HomeModelFixture.h"

#include "library/Craft.h"
#include "library/NoteAttachment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString updatePath = QStringLiteral("/api/v1/notes/update");
const QString unsyncedText =
    QStringLiteral("This note hasn’t finished syncing. Refresh your notes and try again.");

// A refusal keeps HTTP status 200, so it can be told only from the body. The title and text differ
// from the local ones, which lets a test see whether the answer was stored.
ScriptedResponse updated(bool success = true) {
    return ScriptedResponse::json(
        200, R"({"status_code":200,"success":)" + QByteArray(success ? "true" : "false") +
                 R"(,"message":"ok","errors":[],"data":{"id":7,"title":"Server title",)"
                 R"("text":"server text","isPinned":false,"isLocked":false}})");
}

// A model of account 42 over a synced note (server id 7, no tag, lock unset)
// with attachments of media ids 11 and 12.
class NoteAttachmentsTest : public HomeModelTest {
protected:
    NoteAttachmentsTest() {
        // The model has to exist before reset(), which clears its action error.
        make();
        reset();
    }
    void reset() {
        // The previous owner goes with the rest of the library, so pointers to it or its
        // attachments must not be used after a reset.
        clearLibrary();
        owner = note(QStringLiteral("owner"), 1);
        owner->setServerNoteId(QStringLiteral("7"));
        owner->setText(QStringLiteral("local text"));
        owner->setAttachments(QList<NoteAttachment *>({attachment(11), attachment(12)}));
        store->save();
        // Requests and errors of an earlier case are wiped, so that a test can expect exact
        // counts, such as one PUT per case.
        server.clearRequests();
        model->clearActionError();
    }
    static NoteAttachment *attachment(std::optional<qint64> mediaId) {
        auto *made = new NoteAttachment;
        made->setId(QUuid::createUuid());
        made->setServerMediaId(mediaId);
        made->setFileName(QStringLiteral("file"));
        made->setMimeType(QStringLiteral("image/jpeg"));
        made->setFileSize(1);
        made->setCreatedAt(at(0));
        return made;
    }
    // Adds to the owner as the attachments tab does: an attachment the note
    // does not take stays the caller's, and is freed.
    bool add(NoteAttachment *added) {
        // The guarded pointer turns null if the attachment is deleted during the call, and a
        // parent means that something has taken it. Deleting only what is still alive and without
        // a parent avoids a double delete.
        QPointer<NoteAttachment> watched(added);
        const bool done = finish(model->addAttachment(owner, added));
        if (!done && watched && !watched->parent()) {
            delete watched.data();
        }
        return done;
    }
    // An attachment without a server media id is listed as -1, and a note whose attachments are
    // unset gives an empty list.
    QList<qint64> mediaIDs() const {
        QList<qint64> ids;
        for (const NoteAttachment *a : owner->attachments().value_or(QList<NoteAttachment *>())) {
            ids.append(a->serverMediaId().value_or(-1));
        }
        return ids;
    }
    QList<QJsonObject> sent() const {
        QList<QJsonObject> list;
        for (const auto &request : server.requests("PUT", updatePath)) {
            list.append(QJsonDocument::fromJson(request.body).object());
        }
        return list;
    }
    // A missing value or one that is not an array gives an empty list, so a request without the
    // key compares unequal to an expected list of ids.
    static QList<qint64> ids(const QJsonValue &value) {
        QList<qint64> list;
        for (const QJsonValue &id : value.toArray()) {
            list.append(id.toInteger());
        }
        return list;
    }

    Note *owner = nullptr;
};

// The request carries the full new list, not the difference: adding 13 to 11 and 12 sends 11, 12,
// 13, and removing the first sends 12. The list goes out before the change is saved, so after a
// refusal or a failed save the note must still hold 11 and 12 although the server was sent
// something else.
TEST_F(NoteAttachmentsTest, AddingAndRemovingSendTheWholeList) {
    struct Case {
        const char *name;
        bool add; // else remove the first
        std::optional<qint64> mediaId;
        // Has to be set in each row, because the loop dereferences it without a check.
        std::optional<ScriptedResponse> answer;
        // How many saves are to fail. With 1 the request still goes out, but the edit must end as
        // not done.
        int failingSaves;
        bool done;
        QList<qint64> sentIDs;
        QList<qint64> stored;
    };
    // In the addWithoutMediaId row there is no id to send for the new attachment, so the request
    // lists 11 and 12 while the note stores three attachments, read back as 11, 12, -1.
    const QList<Case> cases = {
        {"add", true, 13, updated(), 0, true, {11, 12, 13}, {11, 12, 13}},
        {"addWithoutMediaId", true, std::nullopt, updated(), 0, true, {11, 12}, {11, 12, -1}},
        {"addRefused", true, 13, updated(false), 0, false, {11, 12, 13}, {11, 12}},
        {"addSaveFails", true, 13, updated(), 1, false, {11, 12, 13}, {11, 12}},
        {"remove", false, {}, updated(), 0, true, {12}, {12}},
        {"removeRefused", false, {}, updated(false), 0, false, {12}, {11, 12}},
        {"removeSaveFails", false, {}, updated(), 1, false, {12}, {11, 12}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        server.route("PUT", updatePath, *c.answer);
        failing.failingSaves = c.failingSaves;
        // Kept because a failed edit must leave the old edit time in place, while a successful one
        // takes the time of the advanced clock.
        const QDateTime before = *owner->lastEdited();
        clock.advance(std::chrono::seconds(5));
        const bool done = c.add ? add(attachment(c.mediaId))
                                : finish(model->deleteAttachment(owner, owner->attachments()->first()));
        // Set back so that a failure left unused cannot hit a later save.
        failing.failingSaves = 0;
        EXPECT_EQ(done, c.done);
        const auto bodies = sent();
        ASSERT_EQ(bodies.size(), 1);
        EXPECT_EQ(bodies[0].value("note_id").toInteger(), 7);
        EXPECT_EQ(ids(bodies[0].value("media_file_ids")), c.sentIDs);
        // The owner has no tag and an unset lock. The two are sent differently: the tag is left
        // out of the body, the lock goes as an explicit false.
        EXPECT_FALSE(bodies[0].contains("tag_id"));
        EXPECT_EQ(bodies[0].value("is_locked"), QJsonValue(false));
        EXPECT_EQ(mediaIDs(), c.stored);
        // The server's text replaces the local one only if the request was accepted and the save
        // went through as well.
        EXPECT_EQ(owner->text(), c.done ? QStringLiteral("server text") : QStringLiteral("local text"));
        EXPECT_EQ(owner->lastEdited(), c.done ? clock.now() : before);
        EXPECT_EQ(model->actionError().has_value(), !c.done);
        EXPECT_FALSE(context->hasChanges());
    }
}

// The save in the handler commits whatever the context holds at that moment, and a later rollback
// cannot undo it. The new attachment must therefore stay out of the context until the server has
// accepted it.
TEST_F(NoteAttachmentsTest, ARefusedAttachmentNeverReachesTheStoreWhateverElseIsSaved) {
    // While the request runs another, unguarded save of the shared context
    // (a details load of another note, a change another model made) commits it.
    server.routeHandler("PUT", updatePath, [this](const RecordedRequest &) {
        model->saveLocalChanges();
        return updated(false);
    });
    // Calls the model directly instead of add(), which would delete a refused attachment before
    // the checks below can look at it.
    NoteAttachment *added = attachment(13);
    EXPECT_FALSE(finish(model->addAttachment(owner, added)));
    EXPECT_EQ(ids(sent().value(0).value("media_file_ids")), QList<qint64>({11, 12, 13}));
    EXPECT_EQ(mediaIDs(), QList<qint64>({11, 12}));
    EXPECT_FALSE(added->note());
    EXPECT_FALSE(context->hasChanges());

    // A new context over the same container reads what was saved, not what the first context has
    // in memory, so a count of 2 shows that the third attachment was not committed.
    StoreContext fresh(container);
    EXPECT_EQ(fresh.fetchCount<NoteAttachment>(), 2);
    if (!added->parent()) {
        delete added; // never taken into the library: still the caller's
    }
}

// Two refusals that differ in what the user is told: a locked note turns the edit down silently, a
// note without a usable server id sets the unsynced message. Neither sends a request.
TEST_F(NoteAttachmentsTest, ClosedOrUnsyncedNotesChangeNothing) {
    server.route("PUT", updatePath, updated());
    owner->setIsLocked(true);
    store->save();
    // Nothing changed, so the answer says so.
    EXPECT_FALSE(add(attachment(13)));
    EXPECT_FALSE(finish(model->deleteAttachment(owner, owner->attachments()->first())));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(mediaIDs(), QList<qint64>({11, 12}));
    EXPECT_FALSE(model->actionError());

    reset();
    // The id is present but is not a whole number, so the note counts as not synced.
    owner->setServerNoteId(QStringLiteral("7a"));
    store->save();
    EXPECT_FALSE(add(attachment(13)));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(mediaIDs(), QList<qint64>({11, 12}));
    EXPECT_EQ(model->actionError(), unsyncedText);
}

TEST_F(NoteAttachmentsTest, TagsAreCreatedTrimmedAndKeptInNameOrder) {
    const QString tagsPath = QStringLiteral("/api/v1/notes/tags");
    const auto tagAnswer = [](const QByteArray &name) {
        return ScriptedResponse::json(
            200, R"({"status_code":200,"success":true,"message":"ok","errors":[],)"
                 R"("data":{"id":5,"name":")" +
                     name + R"(","color":"#6C5CE7","isSystemTag":false,"createdAt":"x","updatedAt":"y"}})");
    };
    // The refresh fills the model with beta and Gamma, among which the created tags have to find
    // their places.
    server.route("GET", "/api/v1/notes", notesPage(1, 1, 0));
    server.route("GET", "/api/v1/notes/tags", tagsAnswer(tag(1, "beta") + "," + tag(2, "Gamma")));
    server.route("GET", "/api/v1/users/me", profile(42, "Ada"));
    run(model->refresh());
    ASSERT_EQ(model->tags().size(), 2);

    // Nothing is left of this name after trimming, so the call fails before a request is made.
    EXPECT_FALSE(finish(model->createTag(QStringLiteral(" \n "))));
    EXPECT_TRUE(server.requests("POST", tagsPath).isEmpty());

    server.route("POST", tagsPath, tagAnswer("alpha"));
    const auto created = finish(model->createTag(QStringLiteral("  alpha \n")));
    ASSERT_TRUE(created);
    const QJsonObject body = QJsonDocument::fromJson(server.requests("POST", tagsPath).last().body).object();
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("alpha"));
    EXPECT_EQ(body.value("color").toString(), QStringLiteral("#6C5CE7"));

    server.route("POST", tagsPath, tagAnswer("Beta"));
    ASSERT_TRUE(finish(model->createTag(QStringLiteral("Beta"))));
    QStringList names;
    for (const TagItem &t : model->tags()) {
        names.append(t.name);
    }
    // The order ignores case; by plain character codes Beta and Gamma would come before alpha.
    // Names that differ only in case stay separate tags, and the two created ones are both kept
    // although the scripted answers give them the same id.
    EXPECT_EQ(names, QStringList({"alpha", "beta", "Beta", "Gamma"}));

    server.route("POST", tagsPath, ScriptedResponse::json(500, "{}"));
    EXPECT_FALSE(finish(model->createTag(QStringLiteral("delta"))));
    EXPECT_TRUE(model->actionError());
    EXPECT_EQ(model->tags().size(), 4);
}

// The middle one of three crafts is deleted, so the texts left, 0 and 2, show both that the right
// one went and that the others kept their order.
TEST_F(NoteAttachmentsTest, CraftDeletion) {
    struct Case {
        const char *name;
        std::optional<qint64> serverId;
        std::optional<ScriptedResponse> answer;
        int failingSaves;
        bool deleted;
    };
    // In the saveFails row the server has already accepted the deletion, yet the craft must stay
    // in the note and an error must be shown. The unsynced row has no answer because no request
    // may go out.
    const QList<Case> cases = {
        {"deleted", 31, ScriptedResponse::json(200, R"({"status_code":200,"success":true})"), 0, true},
        {"refused", 31, ScriptedResponse::json(400, R"({"message":"bad"})"), 0, false},
        {"saveFails", 31, ScriptedResponse::json(200, R"({"status_code":200,"success":true})"), 1, false},
        {"unsynced", std::nullopt, std::nullopt, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        QList<Craft *> crafts;
        for (int i = 0; i < 3; ++i) {
            auto *craft = new Craft;
            craft->setId(QUuid::createUuid());
            craft->setCraftType(QStringLiteral("quiz"));
            craft->setCraftText(QString::number(i));
            craft->setTimestamp(at(i));
            crafts.append(craft);
        }
        // This id is also the last part of the scripted route, so the two have to be changed
        // together.
        crafts[1]->setServerCraftId(c.serverId);
        owner->setCrafts(crafts);
        store->save();
        if (c.answer) {
            server.route("DELETE", "/api/v1/crafts/31", *c.answer);
        }
        failing.failingSaves = c.failingSaves;
        EXPECT_EQ(finish(model->deleteCraft(crafts[1])), c.deleted);
        failing.failingSaves = 0;
        EXPECT_EQ(server.requests("DELETE", "/api/v1/crafts/31").size(), c.answer ? 1 : 0);
        QStringList left;
        for (const Craft *craft : owner->crafts().value_or(QList<Craft *>())) {
            left.append(craft->craftText());
        }
        EXPECT_EQ(left, c.deleted ? QStringList({"0", "2"}) : QStringList({"0", "1", "2"}));
        EXPECT_EQ(model->actionError().has_value(), !c.deleted);
        // Only the unsynced case is held to an exact message; for the other failures it is enough
        // that there is one.
        if (!c.serverId) {
            EXPECT_EQ(model->actionError(), unsyncedText);
        }
        EXPECT_FALSE(context->hasChanges());
    }
}

} // namespace
