/*
 * Tests how the notification coordinator fetches changed notes page by page from a local test
 * server, and what a run leaves in the defaults: the last sync date and the pending flag. The
 * fixture signs in an account and gives the coordinator a page writer that only records note ids,
 * so a run can be compared with a list of lists; the last test puts the real push processor and
 * note store in their place. A run needs both a signed-in session and a library passed to
 * configure(), and a request without a library is kept as the pending flag. Runs are asynchronous,
 * so the tests wait for the finished signal, collected in `results`, before they look at the
 * outcome.
 */
#include "BackendFixture.h"
#include "ShellFakes.h"

#include "account/DefaultsSessionStore.h"
#include "app/ApiNotesPageSource.h"
#include "app/NoteSyncPageWriter.h"
#include "app/NotificationCoordinator.h"
#include "app/SyncPushProcessing.h"
#include "library/LibrarySchema.h"
#include "library/Note.h"
#include "platform/core/AppNotices.h"
#include "platform/store/StoreContainer.h"
#include "platform/store/StoreContext.h"
#include "platform/store/StoreError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// Records the ids of one page as one entry, so an empty page still adds an empty list.
// `failOnPage` counts from 1 over the shared list: with 2, the first call finds size 0 and is
// recorded, the second finds size 1 and throws before adding anything. Zero never matches, since
// size() + 1 is at least 1.
void MemoryPageWriter::upsert(const QList<FetchNoteDTO> &items) {
    if (failOnPage == pages->size() + 1) {
        throw StoreError(StoreError::Kind::Save, QStringLiteral("disk full"));
    }
    QList<qint64> ids;
    for (const FetchNoteDTO &item : items) {
        ids.append(item.id);
    }
    pages->append(ids);
}

namespace {

// A note with no title, summary or tasks; a test that needs one of these inserts it into the
// returned object.
QJsonObject note(qint64 id) {
    return {{"id", id},
            {"status", "COMPLETED"},
            {"createdAt", "2026-01-01T08:00:00Z"},
            {"updatedAt", "2026-01-01T08:00:00Z"},
            {"isPinned", false},
            {"isLocked", false},
            {"noteType", "AUDIO"}};
}

// One server answer. The figures are stated by hand and need not agree with the ids or with each
// other, which is how the bad answers are made. For example, {{1, 2}, 1, 2, 3} is notes 1 and 2 on
// page 1 of 2, with 3 notes in all.
struct PageSpec {
    QList<qint64> ids;
    qint64 currentPage;
    qint64 totalPages;
    qint64 totalCount = 1;
    bool success = true;
};

// The HTTP status and `status_code` stay 200 even when `success` is false, so a run that fails on
// such an answer did so because of its content and not because of a transport error.
ScriptedResponse page(const PageSpec &spec) {
    QJsonArray items;
    for (const qint64 id : spec.ids) {
        items.append(note(id));
    }
    const QJsonObject meta{{"total_count", spec.totalCount},
                           {"current_page", spec.currentPage},
                           {"totalPages", spec.totalPages}};
    const QJsonObject body{{"status_code", 200},
                           {"success", spec.success},
                           {"message", "ok"},
                           {"data", QJsonObject{{"items", items}, {"meta", meta}}}};
    return ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

class ReconciliationTest : public BackendFixture {
protected:
    ReconciliationTest() {
        store.set(DefaultsSessionStore::userIDKey, 7);
        store.set(DefaultsSessionStore::loggedInKey, true);
        // The schema is empty because the recording writer stores nothing here. The container
        // serves as the library whose presence allows a run and whose identity is compared with
        // `writtenTo`.
        container = StoreContainer::open(folder.filePath(QStringLiteral("Library.store")), {});
        makeCoordinator(dependencies());
        // Observed once for the whole fixture, so the count goes on when a test replaces the
        // coordinator.
        AppNotices::instance().observe(AppNotices::RemoteContentChanged, &observer,
                                       [this](const QVariantMap &) { ++contentNotices; });
    }

    // The delegate over the test server, writing pages into `written`.
    NotificationCoordinator::Dependencies dependencies() {
        NotificationCoordinator::Dependencies deps;
        deps.defaults = &store;
        deps.session = &session;
        deps.clock = &clock;
        deps.sleeper = &clock;
        deps.pages = &pages;
        // Runs whenever the coordinator asks for a writer, so it picks up the value `failOnPage`
        // has at that moment and a test can change it between runs. Each writer appends to the
        // same `written` list, which therefore has to be cleared before page numbers can count
        // from 1 again.
        deps.makePageWriter = [this](QSharedPointer<StoreContainer> library) {
            writtenTo = library;
            auto writer = std::make_unique<MemoryPageWriter>();
            writer->pages = &written;
            writer->failOnPage = failOnPage;
            return std::unique_ptr<NotePageWriting>(std::move(writer));
        };
        deps.push = &push;
        return deps;
    }

    // Replaces the current coordinator, which lets a test start over with other dependencies. The
    // results of the old and the new one go into the same list.
    void makeCoordinator(NotificationCoordinator::Dependencies deps) {
        coordinator = std::make_unique<NotificationCoordinator>(std::move(deps));
        QObject::connect(coordinator.get(), &NotificationCoordinator::reconciliationFinished,
                         [this](bool succeeded) { results.append(succeeded); });
    }
    // `count` is the total number of finished runs since `results` was last cleared, not the
    // number still to come: after waiting for one run, a test passes 2 to wait for the next.
    bool runFinished(int count = 1) {
        return waitUntil([&] { return results.size() >= count; });
    }
    QString lastSyncKey() const { return session.accountKey(QStringLiteral("last_sync_date")); }
    QList<QUrlQuery> pageQueries() const {
        QList<QUrlQuery> queries;
        for (const RecordedRequest &request : server.requests("GET", QStringLiteral("/api/v1/notes"))) {
            queries.append(request.query);
        }
        return queries;
    }

    QTemporaryDir folder;
    MemoryDefaults store;
    DefaultsSessionStore session{store};
    ApiNotesPageSource pages{api};
    RecordingPushProcessing push;
    QSharedPointer<StoreContainer> container;
    QSharedPointer<StoreContainer> writtenTo;
    QList<QList<qint64>> written;
    int failOnPage = 0;
    // Declared after the defaults, session, page source and push processor it points to, so that
    // it is destroyed before them.
    std::unique_ptr<NotificationCoordinator> coordinator;
    QObject observer;
    int contentNotices = 0;
    QList<bool> results;
};

// `written` holds the pages stored by the end of the run, also for a run that fails: pages stored
// before the failure stay. `failOnPage` is 0 where the store works.
struct RunCase {
    const char *name;
    QList<PageSpec> pages;
    int failOnPage;
    QList<QList<qint64>> written;
    bool succeeds;
};

TEST_F(ReconciliationTest, RunsPageByPageAndKeepsTheStartDateOnlyWhenEveryPageWasStored) {
    // An empty page is still handed to the writer, hence {{}} for the runs that bring nothing. In
    // "page mismatch" the first answer is stored, then the request for page 2 is answered as page
    // 3 and the run stops with only {1} written. A refused envelope or a negative figure is found
    // before anything is stored, so those rows expect no pages at all.
    const QList<RunCase> cases{
        {"two pages", {{{1, 2}, 1, 2, 3}, {{3}, 2, 2, 3}}, 0, {{1, 2}, {3}}, true},
        {"nothing changed", {{{}, 1, 1, 0}}, 0, {{}}, true},
        {"zero pages", {{{}, 1, 0, 0}}, 0, {{}}, true},
        {"page mismatch", {{{1}, 1, 2, 2}, {{2}, 3, 2, 2}}, 0, {{1}}, false},
        {"unsuccessful envelope", {{{1}, 1, 1, 1, false}}, 0, {}, false},
        {"negative total", {{{1}, 1, 1, -1}}, 0, {}, false},
        {"negative pages", {{{1}, 1, -1, 1}}, 0, {}, false},
        {"store fails on page 2", {{{1}, 1, 2, 2}, {{2}, 2, 2, 2}}, 2, {{1}}, false},
    };
    const QString previous = QStringLiteral("2025-12-31T10:00:00Z");
    for (const RunCase &row : cases) {
        // All rows share one fixture and one coordinator, so whatever a row checks is reset here
        // first.
        SCOPED_TRACE(row.name);
        server.clearRequests();
        written.clear();
        results.clear();
        contentNotices = 0;
        failOnPage = row.failOnPage;
        store.set(lastSyncKey(), previous);
        // A row that should fail starts with the flag set, so configure() below already begins its
        // run and the request after it is dropped. A row that should succeed starts with the flag
        // clear and is begun by the request.
        store.set(NotificationCoordinator::pendingReconciliationKey, !row.succeeds);
        QList<ScriptedResponse> responses;
        for (const PageSpec &spec : row.pages) {
            responses.append(page(spec));
        }
        server.routeSequence("GET", QStringLiteral("/api/v1/notes"), responses);
        // The milliseconds are there to be dropped: the stored date is expected as 05:06:07 in
        // whole seconds.
        clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));

        coordinator->configure(container);
        coordinator->requestReconciliation();
        // The end of the run is stamped with its start, not its end.
        clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(6, 0), Qt::UTC));
        ASSERT_TRUE(runFinished());

        EXPECT_EQ(results, QList<bool>{row.succeeds});
        EXPECT_EQ(written, row.written);
        EXPECT_EQ(writtenTo, container);
        EXPECT_FALSE(coordinator->isReconciling());
        EXPECT_EQ(store.string(lastSyncKey()),
                  row.succeeds ? QStringLiteral("2026-03-04T05:06:07Z") : previous);
        EXPECT_EQ(store.boolValue(NotificationCoordinator::pendingReconciliationKey), !row.succeeds);
        // No notice is expected from a failed run even if it stored some pages, as when the store
        // fails on page 2.
        EXPECT_EQ(contentNotices, row.succeeds ? 1 : 0);
        EXPECT_EQ(logged(QStringLiteral("Reconciliation failed: ")), !row.succeeds);
        // Without this, a failure logged by one row would still be found when the next is checked.
        logLines.clear();

        const QList<QUrlQuery> queries = pageQueries();
        // With no requests the loop below would pass without checking anything.
        ASSERT_FALSE(queries.isEmpty());
        // Each page of a run must ask from the same date, so the first page's success may not move
        // it. The "two pages" row sends page 1 and page 2, both with `previous`.
        for (int i = 0; i < queries.size(); ++i) {
            EXPECT_EQ(queries[i].queryItemValue(QStringLiteral("page")), QString::number(i + 1));
            EXPECT_EQ(queries[i].queryItemValue(QStringLiteral("limit")), QStringLiteral("100"));
            EXPECT_EQ(queries[i].queryItemValue(QStringLiteral("lastSyncDate"), QUrl::FullyDecoded),
                      previous);
        }
    }
}

TEST_F(ReconciliationTest, AFirstRunSendsNoSyncDate) {
    // An empty answer is a complete run all the same, so it leaves a sync date behind.
    server.route("GET", QStringLiteral("/api/v1/notes"), page({{}, 1, 1, 0}));
    coordinator->configure(container);
    coordinator->requestReconciliation();
    ASSERT_TRUE(runFinished());
    ASSERT_EQ(pageQueries().size(), 1);
    EXPECT_FALSE(pageQueries().first().hasQueryItem(QStringLiteral("lastSyncDate")));
    // This test never sets the clock, so the stamp is the time the fixture's clock started with.
    EXPECT_EQ(store.string(lastSyncKey()), QStringLiteral("2026-01-01T09:00:00Z"));
}

TEST_F(ReconciliationTest, WithoutALibraryTheRequestIsPendingUntilOneOpens) {
    server.route("GET", QStringLiteral("/api/v1/notes"), page({{5}, 1, 1, 1}));
    // The account is signed in but no library was given: the request may only set the flag,
    // without reaching the server.
    coordinator->requestReconciliation();
    EXPECT_TRUE(store.boolValue(NotificationCoordinator::pendingReconciliationKey));
    EXPECT_TRUE(server.requests().isEmpty());

    // Signed out, an open library is not enough either.
    store.set(DefaultsSessionStore::loggedInKey, false);
    coordinator->configure(container);
    EXPECT_FALSE(coordinator->isReconciling());

    store.set(DefaultsSessionStore::loggedInKey, true);
    // The same library is passed again, now with the account signed in. The pending run begins
    // inside this call, without another request, so isReconciling() is already true when it
    // returns.
    coordinator->configure(container);
    EXPECT_TRUE(coordinator->isReconciling());
    ASSERT_TRUE(runFinished());
    EXPECT_EQ(written, QList<QList<qint64>>{{5}});
    EXPECT_FALSE(store.boolValue(NotificationCoordinator::pendingReconciliationKey));
}

TEST_F(ReconciliationTest, ARequestDuringARunIsDroppedAndLeavesTheFlagAlone) {
    ScriptedResponse slow = page({{1}, 1, 1, 1});
    // The delay keeps the first run going while the further requests come in.
    slow.delay = std::chrono::milliseconds(150);
    server.route("GET", QStringLiteral("/api/v1/notes"), slow);
    coordinator->configure(container);
    coordinator->requestReconciliation();
    ASSERT_TRUE(coordinator->isReconciling());
    coordinator->requestReconciliation();
    coordinator->didReceiveRemoteNotification({{"notification_type", "GENERATED_TASKS"}});
    // Asks whether the key was written at all, which is stricter than reading it as false: a
    // dropped request must not be kept for later, as the current run covers it.
    EXPECT_FALSE(store.contains(NotificationCoordinator::pendingReconciliationKey));
    ASSERT_TRUE(runFinished());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(results, QList<bool>{true});
}

TEST_F(ReconciliationTest, ReleasingTheLibraryCancelsTheRunAndLeavesItPending) {
    ScriptedResponse slow = page({{1}, 1, 1, 1});
    slow.delay = std::chrono::milliseconds(300);
    server.route("GET", QStringLiteral("/api/v1/notes"), slow);
    store.set(lastSyncKey(), QStringLiteral("2025-12-31T10:00:00Z"));
    coordinator->configure(container);
    coordinator->requestReconciliation();
    // Waits until the request is on its way, so that the library is released in the middle of a
    // run and not before it has asked for anything.
    ASSERT_TRUE(server.waitForRequests(1));
    // A null library takes the current one away. The cancelled run still reports its end, as a
    // failure, which is what the next line waits for.
    coordinator->configure({});
    ASSERT_TRUE(runFinished());
    EXPECT_EQ(results, QList<bool>{false});
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(store.boolValue(NotificationCoordinator::pendingReconciliationKey));
    // The date must stay, or the next run would skip the changes this one never stored.
    EXPECT_EQ(store.string(lastSyncKey()), QStringLiteral("2025-12-31T10:00:00Z"));
    EXPECT_EQ(contentNotices, 0);

    // The next library starts it again, from the same date.
    server.route("GET", QStringLiteral("/api/v1/notes"), page({{1}, 1, 1, 1}));
    // No request is made here: the flag left by the cancelled run is enough. The cancelled run
    // counts as the first result, so this one is the second.
    coordinator->configure(container);
    ASSERT_TRUE(runFinished(2));
    EXPECT_EQ(results.last(), true);
}

TEST_F(ReconciliationTest, ContentPushesAndActivationsRequestRunsWhileSignedIn) {
    int refreshes = 0;
    NotificationCoordinator::Dependencies deps = dependencies();
    deps.refreshProfile = [&] {
        ++refreshes;
    };
    makeCoordinator(std::move(deps));
    server.route("GET", QStringLiteral("/api/v1/notes"), page({{}, 1, 1, 0}));

    // Undecodable and unknown payloads start nothing.
    coordinator->didReceiveRemoteNotification({{"note_id", 3}});
    coordinator->didReceiveRemoteNotification({{"notification_type", "SOMETHING_ELSE"}});
    EXPECT_TRUE(logged(QStringLiteral("Unable to process remote notification: ")));
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(store.contains(NotificationCoordinator::pendingReconciliationKey));

    // The four requests end up in a single boolean flag, so what waits for the library is one run
    // and not a queue of four.
    for (const char *type : {"GENERATED_TITLE_AND_SUMMARY", "GENERATED_TRANSCRIPTION", "GENERATED_AI_CRAFTS",
                             "GENERATED_TASKS"}) {
        coordinator->didReceiveRemoteNotification({{"notification_type", type}});
    }
    // No library yet: pending, and the profile refreshed for each.
    EXPECT_EQ(refreshes, 4);
    EXPECT_TRUE(store.boolValue(NotificationCoordinator::pendingReconciliationKey));

    coordinator->configure(container);
    ASSERT_TRUE(runFinished());
    coordinator->applicationDidBecomeActive();
    ASSERT_TRUE(runFinished(2));
    // Four from the pushes and one from the activation; opening the library refreshed no profile.
    EXPECT_EQ(refreshes, 5);

    // Signed out, activation does nothing at all.
    store.set(DefaultsSessionStore::loggedInKey, false);
    coordinator->applicationDidBecomeActive();
    EXPECT_EQ(refreshes, 5);
    EXPECT_FALSE(coordinator->isReconciling());
    EXPECT_FALSE(store.boolValue(NotificationCoordinator::pendingReconciliationKey));

    // A craft request elsewhere in the app asks for one as well.
    store.set(DefaultsSessionStore::loggedInKey, true);
    coordinator->applicationDidFinishLaunching();
    AppNotices::instance().post(AppNotices::RemoteReconciliationRequested);
    // The third result in all, after the run begun by opening the library and the one begun by the
    // activation. The signed-out activation added none.
    ASSERT_TRUE(runFinished(3));
}

// The app's own pieces: payloads read by library sync's push processor and
// pages written into the library by its note store.
TEST_F(ReconciliationTest, APushReconcilesServerNotesIntoTheLibraryThroughLibrarySync) {
    // Notes are really stored and read back here, so this library needs the account schema and a
    // file of its own, unlike the fixture's container.
    QSharedPointer<StoreContainer> library = StoreContainer::open(
        folder.filePath(QStringLiteral("Account.store")), LibrarySchema::accountSchema());
    SyncPushProcessing processing(api);
    NotificationCoordinator::Dependencies deps = dependencies();
    deps.push = &processing;
    deps.makePageWriter = [](QSharedPointer<StoreContainer> opened) {
        return std::unique_ptr<NotePageWriting>(std::make_unique<NoteSyncPageWriter>(std::move(opened)));
    };
    makeCoordinator(std::move(deps));
    coordinator->configure(library);

    QJsonObject titled = note(1);
    titled.insert("title", "Standup");
    QJsonObject untitled = note(2);
    untitled.insert("title", QJsonValue::Null);
    // Makes the server answer with a single page of exactly these notes, replacing the previous
    // answer. It takes whole objects instead of ids, as page() does, so that titles can be set.
    const auto serve = [&](const QList<QJsonObject> &items) {
        QJsonArray array;
        for (const QJsonObject &item : items) {
            array.append(item);
        }
        const QJsonObject body{{"status_code", 200},
                               {"success", true},
                               {"message", "ok"},
                               {"data", QJsonObject{{"items", array},
                                                    {"meta", QJsonObject{{"total_count", items.size()},
                                                                         {"current_page", 1},
                                                                         {"totalPages", 1}}}}}};
        server.route("GET", QStringLiteral("/api/v1/notes"),
                     ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    };
    // Opens a new context on each call, so it reads what the run saved and not objects loaded
    // earlier. The keys are server ids as strings; a note without one would appear under an empty
    // key.
    const auto storedTitles = [&] {
        StoreContext context(library);
        QMap<QString, QString> titles;
        for (Note *stored : context.fetch<Note>()) {
            titles.insert(stored->serverNoteId().value_or(QString()), stored->title());
        }
        return titles;
    };

    // A payload that does not decode starts nothing.
    coordinator->didReceiveRemoteNotification({{"notification_type", "GENERATED_TASKS"}});
    EXPECT_FALSE(coordinator->isReconciling());
    EXPECT_TRUE(server.requests().isEmpty());

    serve({titled, untitled});
    const QVariantMap tasksReady{{"notification_type", "GENERATED_TASKS"},
                                 {"note_id", 2},
                                 {"user_task_ids", QVariantList{4, 5}},
                                 {"tasks_count", 2}};
    // The push names only note 2, yet the run it starts takes in whatever the server lists, so
    // note 1 arrives as well.
    coordinator->didReceiveRemoteNotification(tasksReady);
    ASSERT_TRUE(runFinished());
    EXPECT_EQ(results, QList<bool>{true});
    // A null title from the server is stored as "Untitled Note".
    EXPECT_EQ(storedTitles(), (QMap<QString, QString>{{"1", "Standup"}, {"2", "Untitled Note"}}));

    // The next push updates the same notes rather than adding copies.
    titled.insert("title", "Standup notes");
    // Only note 1 is in this answer. Note 2 must survive, because a run brings changes and a note
    // missing from a page does not count as deleted.
    serve({titled});
    coordinator->didReceiveRemoteNotification(tasksReady);
    ASSERT_TRUE(runFinished(2));
    EXPECT_EQ(storedTitles(), (QMap<QString, QString>{{"1", "Standup notes"}, {"2", "Untitled Note"}}));
}

} // namespace
