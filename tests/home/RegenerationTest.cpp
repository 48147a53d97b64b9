/*
 * Checks how the model regenerates a synced note's title or summary: it posts the request, then
 * sleeps and refreshes until the text differs or eight refreshes have passed. Scripted pages
 * decide in which refresh the note changes, and the recorded requests and sleeps tell how long the
 * model polled. The fixture saves one target note for the tests to work on, and the table's loop
 * puts its title back after each case. The second test covers refusal, cancellation and a failed
 * answer, with the message each leaves.
 */
#include "HomeModelFixture.h"

#include "library/NoteRepositoryProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString regeneratePath = QStringLiteral("/api/v1/notes/regenerate");
const QString refusalText = QStringLiteral("This note must finish syncing before it can be regenerated.");
const QString saveFailedText =
    QStringLiteral("The change couldn’t be saved. Try again. If it persists, refresh your notes.");

// With success false the answer is still HTTP 200, so the failure has to be read from the envelope
// and not from the status code.
ScriptedResponse queued(bool success = true) {
    return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                           QByteArray(success ? "true" : "false") +
                                           R"(,"message":"ok","errors":[],"data":{"message":"queued"}})");
}

// A synced note (server id 7) titled "Old title"; refreshes answer pages
// that change it only when they list server note 7.
class RegenerationTest : public HomeModelTest {
protected:
    RegenerationTest() {
        make();
        routeTail();
        target = note(QStringLiteral("Old title"), 1);
        target->setServerNoteId(QStringLiteral("7"));
        target->setSummary(QStringLiteral("old summary"));
        store->save();
    }
    int refreshes() const { return int(server.requests("GET", "/api/v1/notes").size()); }

    Note *target = nullptr;
};

TEST_F(RegenerationTest, PollsUntilTheTextChangesOrEightAttempts) {
    struct Case {
        const char *name;
        RegenerateType kind;
        int changedInRefresh; // the refresh that lists note 7 (0: none does)
        int refreshes;
        QString title;
    };
    const QList<Case> cases = {
        {"titleInTheSecondRefresh", RegenerateType::title, 2, 2, "Server 7"},
        {"titleNeverChanges", RegenerateType::title, 0, 8, "Old title"},
        // The server's note comes without a summary: an empty text goes on polling.
        {"summaryOnlyEmpty", RegenerateType::summary, 1, 8, "Server 7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.route("POST", regeneratePath, queued());
        int served = 0;
        server.routeHandler("GET", "/api/v1/notes", [&](const RecordedRequest &) {
            ++served;
            // The first case serves ids 101 and then 7, so its second refresh renames the note.
            // With changedInRefresh 0 the ids run from 101 to 108 and never match the target.
            return notesPage(1, 1, 1, served == c.changedInRefresh ? 7 : 100 + served);
        });
        const qsizetype sleepsBefore = clock.requestedSleeps().size();
        // Stays empty unless the signal fires, so the later comparison with false proves that it
        // was emitted and that the flag was already cleared at the last emission.
        std::optional<bool> regenerating;
        QObject::connect(model.get(), &HomeViewModel::regeneratingNoteIDsChanged, model.get(),
                         [&] { regenerating = model->isRegenerating(target); });
        EXPECT_TRUE(finish(model->regenerate(target, c.kind)));
        EXPECT_EQ(refreshes(), c.refreshes);
        // The counts match even when polling stops early: two refreshes take two sleeps, so a wait
        // also comes before the first refresh.
        EXPECT_EQ(clock.requestedSleeps().size() - sleepsBefore, c.refreshes);
        EXPECT_EQ(clock.requestedSleeps().last(), std::chrono::milliseconds(3000));
        EXPECT_EQ(target->title(), c.title);
        EXPECT_EQ(regenerating, false);
        EXPECT_FALSE(model->isRegenerating(target));
        EXPECT_FALSE(model->actionError());
        const auto body =
            QJsonDocument::fromJson(server.requests("POST", regeneratePath).last().body).object();
        EXPECT_EQ(body.value("note_id").toInteger(), 7);
        EXPECT_EQ(body.value("regenerate_type").toString(),
                  c.kind == RegenerateType::title ? QStringLiteral("TITLE") : QStringLiteral("SUMMARY"));
        // The slot writes to this iteration's local by reference, so it must be gone before the
        // next case emits the signal.
        QObject::disconnect(model.get(), &HomeViewModel::regeneratingNoteIDsChanged, model.get(), nullptr);
        target->setTitle(QStringLiteral("Old title"));
        store->save();
    }
}

TEST_F(RegenerationTest, RefusalsFailuresAndCancellation) {
    server.route("GET", "/api/v1/notes", notesPage(1, 1, 1, 100));
    // Refused: never synced, or already running.
    Note *local = note(QStringLiteral("local"), 2);
    store->save();
    EXPECT_FALSE(finish(model->regenerate(local, RegenerateType::title)));
    EXPECT_EQ(model->actionError(), refusalText);

    server.route("POST", regeneratePath, queued());
    CancelToken cancel;
    Started<bool> first(model->regenerate(target, RegenerateType::title, cancel));
    // The regeneration must be suspended in its polling sleep here, past its POST, or the checks
    // below would not meet a running one.
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
    EXPECT_TRUE(model->isRegenerating(target));
    // Asking for the other kind shows that the running check is per note, not per kind. The single
    // POST shows that the refusal came before any request.
    EXPECT_FALSE(finish(model->regenerate(target, RegenerateType::summary)));
    EXPECT_EQ(model->actionError(), refusalText);
    EXPECT_EQ(server.requests("POST", regeneratePath).size(), 1);
    // A cancelled wait ends it with the general message.
    cancel.cancel();
    EXPECT_FALSE(finish(first));
    EXPECT_EQ(model->actionError(), saveFailedText);
    EXPECT_FALSE(model->isRegenerating(target));

    server.route("POST", regeneratePath, queued(false));
    EXPECT_FALSE(finish(model->regenerate(target, RegenerateType::title)));
    EXPECT_EQ(model->actionError(), saveFailedText);
    EXPECT_FALSE(model->isRegenerating(target));
}

} // namespace
