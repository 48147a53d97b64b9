// The first download of a library against a local HTTP server: note pages,
// then conversations, failures by kind, session expiry, cancel and progress.

#include "BackendFixture.h"
#include "account/DefaultsSessionStore.h"
#include "ask_ai/AIRepository.h"
#include "library/AIConversation.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "platform/store/Store.h"
#include "sync/SyncFirstDownloads.h"
#include "sync/SyncRepository.h"
#include "sync/SyncViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using State = SyncViewModel::State;

// Builds one note in the shape the notes endpoint sends. The two dates differ on purpose:
// createdAt has fractional seconds and updatedAt has none, so a page that loads shows both forms
// are accepted.
QJsonObject note(qint64 id) {
    return {{"id", id},
            {"title", QStringLiteral("Note %1").arg(id)},
            {"text", "x"},
            {"summary", QJsonValue::Null},
            {"status", "COMPLETED"},
            {"createdAt", "2026-01-02T10:00:00.000Z"},
            {"updatedAt", "2026-01-02T10:00:00Z"},
            {"isPinned", false},
            {"isLocked", false},
            {"noteType", "TEXT"}};
}

// Page `page` of a library of `total` notes, 10 a page.
ScriptedResponse notesPage(qint64 page, qint64 total, qint64 totalPages, bool success = true,
                           std::optional<qint64> currentPage = {}) {
    QJsonArray items;
    // The last page is cut at the total: page 3 of 25 gives ids 21 to 25. A total below the page's
    // first id gives no items, which is how a total of 0 makes an empty page.
    for (qint64 id = (page - 1) * 10 + 1; id <= std::min(total, page * 10); ++id) {
        items.append(note(id));
    }
    // total, totalPages and currentPage go out as given and are not checked against the items, so
    // a test can send a page that contradicts itself. Without currentPage the answer names the
    // page that was asked for.
    const QJsonObject body{
        {"status_code", 200},
        {"success", success},
        {"message", "ok"},
        {"data", QJsonObject{{"items", items},
                             {"meta", QJsonObject{{"total_count", total},
                                                  {"current_page", currentPage.value_or(page)},
                                                  {"totalPages", totalPages}}}}}};
    return ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The ids are listed by the caller, not worked out from a page number. current_page is 1 and
// total_count 99 on each page built here, so the tests that load a second conversation page also
// show that these two values do not stop that download.
ScriptedResponse conversationsPage(QList<qint64> ids, qint64 totalPages) {
    QJsonArray items;
    for (const qint64 id : ids) {
        items.append(QJsonObject{{"id", id},
                                 {"title", QStringLiteral("Chat %1").arg(id)},
                                 {"messageCount", 2},
                                 {"lastMessageAt", "2026-01-05T10:00:00Z"},
                                 {"createdAt", "2026-01-01T10:00:00.000Z"}});
    }
    const QJsonObject body{{"status_code", 200},
                           {"success", true},
                           {"message", "ok"},
                           {"errors", QJsonArray{}},
                           {"data", QJsonObject{{"data", items},
                                                {"pagination", QJsonObject{{"total_count", 99},
                                                                           {"current_page", 1},
                                                                           {"totalPages", totalPages}}}}}};
    return ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A missing or non-numeric page parameter reads as 0, a key the tests do not script, so such a
// request gets the handler's fallback page.
qint64 pageOf(const RecordedRequest &request) {
    return request.query.queryItemValue("page").toLongLong();
}

} // namespace

// The handlers look up their page maps when a request arrives, not when they are registered. A
// test can therefore fill or change notePages and conversationPages at any point before the
// request, even between two runs of one model.
class FirstSyncTest : public BackendFixture {
protected:
    FirstSyncTest() {
        server.routeHandler("GET", "/api/v1/notes", [this](const RecordedRequest &request) {
            const qint64 page = pageOf(request);
            // A note page that is not scripted comes back as a valid empty page with a total of 0,
            // not as an error.
            return notePages.value(page, notesPage(page, 0, 0));
        });
        server.routeHandler("GET", "/api/v1/ask-ai/conversations", [this](const RecordedRequest &request) {
            // The fallback is an empty list that claims one page, so a test that scripts notes
            // alone still gets through the conversation phase and ends in success.
            return conversationPages.value(pageOf(request), conversationsPage({}, 1));
        });
    }

    // The model is built over whatever context holds at this moment. After replacing container and
    // context, make a new model, as the case loops below do.
    std::unique_ptr<SyncViewModel> makeModel() {
        return std::make_unique<SyncViewModel>(
            *context, repository, aiRepository,
            [this](const QDateTime &startedAt) { synced.append(startedAt); }, clock);
    }
    // Runs the download to its end.
    void run(SyncViewModel &model) {
        model.start();
        // A failed ASSERT here leaves run() only. The calling test carries on with its own checks,
        // so a timeout shows up as several failures.
        ASSERT_TRUE(waitUntil([&] { return !model.isRunning(); }));
    }
    // Counts through a new context on the same container, so the number reflects what the download
    // saved and not objects still pending in the test's context.
    qint64 stored(const Store::EntityDescriptor &entity) {
        StoreContext reader(container);
        return reader.fetchCount(entity);
    }
    // Repeats are kept, so a retry or a second start shows up in the list, as in {1, 2, 1, 2}.
    QList<qint64> requestedPages(const QString &path) const {
        QList<qint64> pages;
        for (const auto &request : server.requests("GET", path)) {
            pages.append(pageOf(request));
        }
        return pages;
    }

    // The order of these members matters. The container opens a file inside dir and the context is
    // built on the container, and destruction runs in reverse: context, container, then the
    // directory.
    QTemporaryDir dir;
    QSharedPointer<StoreContainer> container =
        StoreContainer::open(dir.filePath("Library.store"), LibrarySchema::accountSchema());
    std::unique_ptr<StoreContext> context = std::make_unique<StoreContext>(container);
    SyncRepository repository{api};
    AIRepository aiRepository{api};
    QMap<qint64, ScriptedResponse> notePages;
    QMap<qint64, ScriptedResponse> conversationPages;
    // Holds one start time for each call of the model's completion callback. An empty list means
    // that no download was reported as complete.
    QList<QDateTime> synced;
};

TEST_F(FirstSyncTest, DownloadsEveryNotePageThenTheConversationsThenReportsSuccess) {
    notePages = {{1, notesPage(1, 25, 3)}, {2, notesPage(2, 25, 3)}, {3, notesPage(3, 25, 3)}};
    conversationPages = {{1, conversationsPage({1, 2}, 2)}, {2, conversationsPage({3}, 2)}};
    auto model = makeModel();
    QList<std::tuple<qint64, QVariant, double>> seen;
    // Takes a snapshot at each change of the saved count, so the steps between pages can be
    // checked and not just the end result.
    QObject::connect(model.get(), &SyncViewModel::savedCountChanged, [&] {
        seen.append({model->savedCount(), model->totalCountVariant(), model->progress()});
    });
    const QDateTime startedAt = clock.now();
    model->start();
    EXPECT_EQ(model->state(), State::Loading);
    // Moving the clock after start() separates the start time from the end time. A model that
    // reported the time it finished would be five minutes off startedAt and fail the check on
    // synced.
    clock.advance(std::chrono::minutes(5)); // the download takes a while
    ASSERT_TRUE(waitUntil([&] { return !model->isRunning(); }));

    EXPECT_EQ(model->state(), State::Success);
    EXPECT_EQ(model->savedCount(), 25);
    EXPECT_EQ(model->totalCount(), 25);
    EXPECT_DOUBLE_EQ(model->progress(), 1.0);
    EXPECT_FALSE(model->syncingConversations());
    ASSERT_EQ(synced.size(), 1);
    EXPECT_EQ(synced.first(), startedAt); // the next pull starts from the download's start
    EXPECT_EQ(requestedPages("/api/v1/notes"), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(requestedPages("/api/v1/ask-ai/conversations"), (QList<qint64>{1, 2}));
    // A first download asks for the whole library, so its requests must not carry lastSyncDate,
    // which would limit them to changes.
    for (const auto &request : server.requests("GET", "/api/v1/notes")) {
        EXPECT_EQ(request.query.queryItemValue("limit"), "10");
        EXPECT_FALSE(request.query.hasQueryItem("lastSyncDate"));
    }
    EXPECT_EQ(server.requests("GET", "/api/v1/ask-ai/conversations").first().query.queryItemValue("limit"),
              "20");
    EXPECT_EQ(stored(Note::entityDescriptor()), 25);
    EXPECT_EQ(stored(AIConversation::entityDescriptor()), 3);
    // One change for each note page: 10, 20 and 25 saved. Conversations do not add to this count.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], std::make_tuple(qint64(10), QVariant(), 0.0)); // counted before the total arrives
    // After the second page 20 of 25 notes are saved, and 20 / 25 = 0.8. The total from page 1 is
    // known by then.
    EXPECT_DOUBLE_EQ(std::get<2>(seen[1]), 0.8);

    model->start(); // success is final
    EXPECT_EQ(model->state(), State::Success);
    EXPECT_EQ(server.requests("GET", "/api/v1/notes").size(), 3);
}

TEST_F(FirstSyncTest, FailuresEndInTheStateOfTheirKindAndKeepEarlierPages) {
    const QString download = "We couldn\u2019t finish downloading your notes. Please try again in a moment.";
    const QString connection =
        "Check your connection and try again. Notes already saved on this computer will stay here.";
    const QString storage =
        "We couldn\u2019t save your notes on this computer. Check that you have enough storage "
        "space, then try again.";
    // second is the answer to page 2; page 1 is good in each case. The negative total also yields
    // no items, since min(-1, 20) lies below id 11, and it must still count as a failure and not
    // as the empty page that ends a download normally. The negative page count comes with ten good
    // notes, so that field alone has to cause the refusal.
    const struct {
        const char *name;
        ScriptedResponse second;
        State state;
        QString message;
        bool offline = false;
        bool brokenStore = false;
    } cases[] = {
        {"refused page", notesPage(2, 25, 3, false), State::Failed, download},
        {"pages counted from 0", notesPage(2, 25, 3, true, 1), State::Failed, download},
        {"negative total", notesPage(2, -1, 3), State::Failed, download},
        {"negative page count", notesPage(2, 25, -3), State::Failed, download},
        {"undecodable", ScriptedResponse::json(200, "{}"), State::Failed, download},
        {"server error", ScriptedResponse::json(500, "{}"), State::Failed, download},
        {"session refused", ScriptedResponse::json(401, "{}"), State::SessionExpired, QString()},
        {"no network", notesPage(2, 25, 3), State::Failed, connection, true},
        {"store refuses", notesPage(2, 25, 3), State::Failed, storage, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        // Each case gets its own store file, otherwise the 25 notes left by the previous case's
        // retry would spoil the count of 10.
        container = StoreContainer::open(caseDir.filePath("Library.store"), LibrarySchema::accountSchema());
        context = std::make_unique<StoreContext>(container);
        // The previous case ended with a successful retry, which asked for conversations and
        // called the callback. Both records must be emptied or the checks for "nothing requested"
        // and "nothing reported" would fail.
        server.clearRequests();
        synced.clear();
        notePages = {{1, notesPage(1, 25, 3)}, {2, c.second}, {3, notesPage(3, 25, 3)}};
        auto model = makeModel();
        // The lambdas below are connected with gate as their context object, which gives
        // disconnect() something to name when the breaking handler has to go before the retry.
        QObject gate;
        if (c.offline || c.brokenStore) {
            // Break things once page 1 is stored.
            QObject::connect(model.get(), &SyncViewModel::savedCountChanged, &gate, [&] {
                if (c.offline) {
                    // The new address takes effect in the middle of the download, so page 1 comes
                    // from the test server and page 2 finds no connection.
                    qputenv("CORVANE_API_BASE_URL", "http://127.0.0.1:1/api/v1");
                } else {
                    // The trigger aborts inserts into Note from here on. The rows of page 1 are
                    // already in the table and stay there, while saving page 2 fails with a
                    // storage error.
                    container->execute("CREATE TRIGGER refuse BEFORE INSERT ON \"Note\" "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                                       {}, StoreError::Kind::Save);
                }
            });
        }
        run(*model);
        // The retry below needs the real test server again. For the cases that never changed the
        // address this sets the same one.
        qputenv("CORVANE_API_BASE_URL", (server.baseUrl().toString() + "/api/v1").toUtf8());

        EXPECT_EQ(model->state(), c.state);
        EXPECT_EQ(model->failureMessage(), c.message);
        EXPECT_EQ(model->savedCount(), 10);
        // The total is still the one from page 1. A refused page must not leave its own values
        // behind, such as the -1 of the negative total case.
        EXPECT_EQ(model->totalCount(), 25);
        EXPECT_TRUE(synced.isEmpty());
        EXPECT_TRUE(server.requests("GET", "/api/v1/ask-ai/conversations").isEmpty());
        EXPECT_EQ(stored(Note::entityDescriptor()), 10);
        // Notes from a page that failed to save must not linger in the context, where a later save
        // would write them after all.
        EXPECT_FALSE(context->hasChanges());

        // A retry starts from page 1 with the counters reset.
        QObject::disconnect(model.get(), &SyncViewModel::savedCountChanged, &gate, nullptr);
        // The breaking handler is disconnected before this; otherwise the retry's first count
        // change would create the trigger again. IF EXISTS is needed because just one of the cases
        // made it.
        container->execute("DROP TRIGGER IF EXISTS refuse", {}, StoreError::Kind::Save);
        notePages[2] = notesPage(2, 25, 3);
        QList<qint64> countsSeen;
        QObject::connect(model.get(), &SyncViewModel::savedCountChanged, &gate,
                         [&] { countsSeen.append(model->savedCount()); });
        // The same model is started again, so both Failed and SessionExpired allow a new start,
        // unlike Success.
        run(*model);
        EXPECT_EQ(model->state(), State::Success);
        EXPECT_EQ(countsSeen.value(0), 0);
        // 25 and not 35: the retry downloads page 1 again, and its ten notes are matched with the
        // stored ones instead of being added twice.
        EXPECT_EQ(stored(Note::entityDescriptor()), 25);
    }
}

TEST_F(FirstSyncTest, ConversationFailuresStillEndInSuccessKeepingWhatWasSaved) {
    notePages = {{1, notesPage(1, 3, 1)}};
    const struct {
        const char *name;
        ScriptedResponse second;
        qint64 conversations;
    } cases[] = {
        {"second page fails", ScriptedResponse::json(500, "{}"), 2},
        {"second page refused",
         ScriptedResponse::json(200, R"({"status_code":200,"success":false,"message":"no",)"
                                     R"("errors":[],"data":null})"),
         2},
        {"a conversation cannot be read", ScriptedResponse::json(200, "{}"), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        container = StoreContainer::open(caseDir.filePath("Library.store"), LibrarySchema::accountSchema());
        context = std::make_unique<StoreContext>(container);
        synced.clear();
        // Page 3 is good and holds one more conversation. A count of 2 and not 3 shows that the
        // loop stops at the bad page instead of skipping over it.
        conversationPages = {
            {1, conversationsPage({1, 2}, 3)}, {2, c.second}, {3, conversationsPage({5}, 3)}};
        auto model = makeModel();
        run(*model);
        EXPECT_EQ(model->state(), State::Success);
        // The notes are complete, so the callback still runs once even though the conversations
        // were cut short.
        EXPECT_EQ(synced.size(), 1);
        EXPECT_EQ(stored(AIConversation::entityDescriptor()), c.conversations);
        EXPECT_EQ(stored(Note::entityDescriptor()), 3);
    }
}

TEST_F(FirstSyncTest, PageLoopsEndAtTheFirstEmptyPage) {
    // The list claims 1000 pages but only page 1 is scripted. Page 2 gets the handler's fallback,
    // which has no items, and the claimed count must not keep the loop going.
    notePages = {{1, notesPage(1, 10, 1000)}};               // page 2 comes back empty
    conversationPages = {{1, conversationsPage({1}, 1000)}}; // so does conversation page 2
    auto model = makeModel();
    run(*model);
    EXPECT_EQ(model->state(), State::Success);
    EXPECT_EQ(requestedPages("/api/v1/notes"), (QList<qint64>{1, 2}));
    EXPECT_EQ(requestedPages("/api/v1/ask-ai/conversations"), (QList<qint64>{1, 2}));
}

TEST_F(FirstSyncTest, CancelEndsIdleKeepingSavedPagesAndTheModelMayGoAway) {
    ScriptedResponse slow = notesPage(2, 25, 3);
    slow.delay = std::chrono::milliseconds(200);
    notePages = {{1, notesPage(1, 25, 3)}, {2, slow}, {3, notesPage(3, 25, 3)}};
    auto model = makeModel();
    model->start();
    // Waits until the request for page 2 has reached the server. Its answer is held back for 200
    // ms, so the cancel lands while that request is open.
    ASSERT_TRUE(server.waitForRequests(2));
    model->start(); // already running: nothing new
    model->cancel();
    ASSERT_TRUE(waitUntil([&] { return !model->isRunning(); }));
    EXPECT_EQ(model->state(), State::Idle);
    EXPECT_TRUE(synced.isEmpty());
    EXPECT_EQ(stored(Note::entityDescriptor()), 10);
    EXPECT_EQ(requestedPages("/api/v1/notes"), (QList<qint64>{1, 2}));

    // Dropped in the middle of a request: the answer is ignored.
    model->start();
    // The request log was not cleared, so the two requests of the first run count too: 2 + 2 = 4
    // means page 2 is open again.
    ASSERT_TRUE(server.waitForRequests(4));
    // The model goes before the context it was built over.
    model.reset();
    context.reset();
    // The condition is never true, so this simply waits 300 ms. That is longer than the 200 ms
    // delay, which gives the late answer time to arrive while nobody is left to take it.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(requestedPages("/api/v1/notes"), (QList<qint64>{1, 2, 1, 2}));
    EXPECT_TRUE(synced.isEmpty());
}

TEST_F(FirstSyncTest, ACancelEndsTheWaitForAnUnavailableService) {
    // A 503 answer makes the request wait (30 s by default) on the clock before it asks again;
    // the cancel (e.g. a sign-out) must end that wait, in either phase of the download.
    const ScriptedResponse unavailable = ScriptedResponse::json(503, "{}");
    for (const bool inConversations : {false, true}) {
        SCOPED_TRACE(inConversations ? "conversations" : "notes");
        // The request count at the end covers both endpoints, so requests from the notes round
        // must not carry over.
        server.clearRequests();
        notePages = {{1, inConversations ? notesPage(1, 3, 1) : unavailable}};
        conversationPages = {{1, unavailable}};
        auto model = makeModel();
        model->start();
        // A pending sleep means the 503 has been received and the request is now waiting. The test
        // never advances this clock, so the cancel is what has to end the wait.
        ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
        model->cancel();
        EXPECT_TRUE(waitUntil([&] { return !model->isRunning(); }));
        EXPECT_EQ(clock.pendingSleeps(), 0);
        // Other conversation failures still end in success, but a cancel in that phase ends idle
        // and, as checked below, reports nothing, although the notes are already saved.
        EXPECT_EQ(model->state(), State::Idle);
        // One notes request, plus one for conversations in the second round. A higher number would
        // mean the cancelled wait had asked again.
        EXPECT_EQ(server.requests().size(), inConversations ? 2 : 1);
        EXPECT_TRUE(synced.isEmpty());
    }
}

TEST_F(FirstSyncTest, TheAppModelsFactoryMakesADownloadOverItsOwnContext) {
    notePages = {{1, notesPage(1, 4, 1)}};
    SyncFirstDownloads factory(repository, aiRepository, clock);
    auto download = factory.makeFirstDownload(container, [this](const QDateTime &at) { synced.append(at); });
    // The factory returns a general download object. The cast reaches the model behind it, so that
    // run() can drive it like the others.
    auto *model = qobject_cast<SyncViewModel *>(download->viewModel());
    ASSERT_TRUE(model);
    EXPECT_FALSE(download->hasSucceeded());
    run(*model);
    EXPECT_TRUE(download->hasSucceeded());
    EXPECT_EQ(synced.size(), 1);
    EXPECT_EQ(stored(Note::entityDescriptor()), 4);

    // Dropped while a request is in flight: nothing more is reported.
    auto again = factory.makeFirstDownload(container, [this](const QDateTime &at) { synced.append(at); });
    qobject_cast<SyncViewModel *>(again->viewModel())->start();
    again->cancel();
    again.reset();
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    // Still the one entry from the first download: the cancelled one shares the callback but must
    // not call it.
    EXPECT_EQ(synced.size(), 1);
}

TEST(FirstSyncRules, ProgressAndTheRecordOfTheFirstDownload) {
    MemoryDefaults defaults;
    defaults.set("user_id_val", 7);
    defaults.set("is_user_logged_in", true);
    DefaultsSessionStore session(defaults);
    const QDateTime startedAt(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC);
    // The download was for account 8 while the session belongs to 7, so nothing may be recorded
    // for 7.
    SyncViewModel::recordFirstSync(session, 8, startedAt); // another account by now
    EXPECT_FALSE(defaults.value("mac.account.7.initial_sync_complete").isValid());
    SyncViewModel::recordFirstSync(session, 7, startedAt);
    // The stored date drops the fraction: 08:30:15.250 becomes 08:30:15Z.
    EXPECT_EQ(defaults.value("mac.account.7.last_sync_date").toString(), "2026-03-01T08:30:15Z");
    EXPECT_EQ(defaults.value("mac.account.7.initial_sync_complete").toBool(), true);

    // The error is taken by its own type, because make_exception_ptr stores the static type it is
    // given. first picks the state out of the returned pair.
    const auto outcome = [](auto error, bool cancelled = false) {
        return SyncViewModel::outcomeOf(std::make_exception_ptr(error), cancelled).first;
    };
    EXPECT_EQ(outcome(APIError(APIError::Kind::unauthorized)), State::SessionExpired);
    // A cancel outranks the error: the same unauthorized error that expires the session above ends
    // idle once the cancelled flag is set.
    EXPECT_EQ(outcome(APIError(APIError::Kind::unauthorized), true), State::Idle);
    EXPECT_EQ(outcome(CancelledError()), State::Idle);
    EXPECT_EQ(outcome(APIError(APIError::Kind::temporarilyUnavailable)), State::Failed);
    EXPECT_EQ(outcome(std::runtime_error("?")), State::Failed);
}
