/*
 * Drives a HomeViewModel through its public calls and checks what it leaves in its lists, its
 * messages, the defaults, the library store and the request log of the scripted server. A test
 * usually arranges stored values, notes and routes first, then calls make(), then acts. Each
 * make() destroys the previous model, so a reference from an earlier call must not be used
 * afterwards. Rows of a table share the store, the defaults and the server, which is why loops
 * reset what the previous row left. Coroutines go through runSync(), through run() when the manual
 * clock has to move, or into Started when the test must act while they are suspended.
 */
#include "HomeModelFixture.h"

#include "backend/NetworkError.h"
#include "home/AccountAudioFiles.h"
#include "home/HomeDataError.h"
#include "platform/core/AppNotices.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// The expected texts are spelled out here, so a change of wording in the model fails these tests.
const QString expiredText = QStringLiteral("Your session has expired. Sign in again to sync changes.");
// The apostrophes are typographic ones and must match the model's text character for character.
const QString offlineText = QStringLiteral(
    "Can’t connect right now. Saved notes are available on this computer. Check your connection and retry.");
// The fallback for an error from a refresh that has no text of its own; saveFailedText is its
// counterpart for actions.
const QString refreshFailedText =
    QStringLiteral("Notes couldn’t be refreshed. Your saved notes are still available. Try again.");
const QString saveFailedText =
    QStringLiteral("The change couldn’t be saved. Try again. If it persists, refresh your notes.");

using Kind = HomeDestination::Kind;

// The co_return makes this a coroutine. It finishes without suspending, so an action built on it
// needs no event loop.
QCoro::Task<void> succeed() {
    co_return;
}

// The error is taken by value because the coroutine frame must still own it after the suspension
// below.
QCoro::Task<void> failWith(std::exception_ptr error) {
    // One turn of the event loop first, so the error surfaces from a resumed task and not from the
    // call that created it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    std::rethrow_exception(error);
}

// ---- construction ---------------------------------------------------------

TEST_F(HomeModelTest, ConstructionReadsTheStoredSyncDateAndOnlyThisAccountsProfile) {
    // lastSync is the raw stored value; lastSynced is what the model should read from it, with
    // nullopt for a value it can't use.
    struct Case {
        const char *name;
        QVariant lastSync;
        QByteArray cachedProfileUser; // "" none
        std::optional<QDateTime> lastSynced;
        bool profileShown;
    };
    // 09:05:03 UTC. The row with 11:05:03+02:00 names the same instant, so both must give this
    // date.
    const QDateTime nine(QDate(2026, 1, 2), QTime(9, 5, 3), Qt::UTC);
    const QList<Case> cases = {
        {"wholeSeconds", "2026-01-02T09:05:03Z", "42", nine, true},
        {"withZone", "2026-01-02T11:05:03+02:00", "", nine, false},
        {"fractionalSeconds", "2026-01-02T09:05:03.250Z", "7", std::nullopt, false},
        {"notText", 12345, "", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Construction reads both keys, so they have to be in place before make().
        appDefaults.set(QStringLiteral("mac.account.42.last_sync_date"), c.lastSync);
        // Drops the profile of the previous row; a row without a user would otherwise still find
        // one.
        appDefaults.remove(HomeViewModel::userDetailsKey);
        if (!c.cachedProfileUser.isEmpty()) {
            QByteArray body = profile(c.cachedProfileUser.toLongLong(), "Ada").body;
            // The cache holds only the inner "data" object, while profile() builds the whole
            // server answer around it.
            const QJsonObject data = QJsonDocument::fromJson(body).object().value("data").toObject();
            appDefaults.set(HomeViewModel::userDetailsKey, QJsonDocument(data).toJson());
        }
        HomeViewModel &m = make();
        EXPECT_EQ(m.selection(), HomeDestination(Kind::home));
        EXPECT_EQ(m.lastSynced(), c.lastSynced);
        // The row with user 7 has a cached profile, yet the model for account 42 shows none.
        EXPECT_EQ(m.userDetails().has_value(), c.profileShown);
        // A foreign cached profile is ignored, not removed.
        EXPECT_EQ(appDefaults.contains(HomeViewModel::userDetailsKey), !c.cachedProfileUser.isEmpty());
    }
}

// ---- guard and messages -----------------------------------------------------

TEST_F(HomeModelTest, GuardRefusesInItsOrderWithoutATrace) {
    using Refusal = HomeViewModel::Refusal;
    // arrange runs after make(), so the account changes under a model that was already built for
    // 42.
    struct Case {
        const char *name;
        std::function<void(HomeViewModel &)> arrange;
        bool runs;
        Refusal refusal;
    };
    // The refusal for an expired session comes from the model's own state, the two account
    // refusals from comparing the stored user id with the one the model was made for. A missing id
    // counts as another account.
    const QList<Case> cases = {
        {"free", [](HomeViewModel &) {}, true, Refusal::none},
        {"sessionExpired",
         [](HomeViewModel &m) {
             m.messageForError(std::make_exception_ptr(APIError(APIError::Kind::unauthorized)), true);
         },
         false, Refusal::sessionExpired},
        {"otherAccount", [this](HomeViewModel &) { appDefaults.set(DefaultsSessionStore::userIDKey, 7); },
         false, Refusal::otherAccount},
        {"signedOut", [this](HomeViewModel &) { appDefaults.remove(DefaultsSessionStore::userIDKey); }, false,
         Refusal::otherAccount},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The account rows change or remove the id, so each row starts again from 42.
        appDefaults.set(DefaultsSessionStore::userIDKey, 42);
        HomeViewModel &m = make();
        c.arrange(m);
        // Taken after arrange, since the rule is that a refusal leaves the action error as it was,
        // whatever that was.
        const auto before = m.actionError();
        int ran = 0;
        const bool result = runSync(m.performMutation([&]() -> QCoro::Task<void> {
            // Counts calls of the action itself: a refused mutation must not even create the task,
            // let alone run part of it.
            ++ran;
            return succeed();
        }));
        EXPECT_EQ(result, c.runs);
        EXPECT_EQ(ran, c.runs ? 1 : 0);
        EXPECT_EQ(m.actionError(), before);
        EXPECT_EQ(m.refusal(), c.refusal);
        // The message is empty exactly when the action ran.
        EXPECT_EQ(m.refusalMessage().isEmpty(), c.runs);
        EXPECT_FALSE(m.isMutating());
    }

    // Without any account on both sides actions run.
    appDefaults.remove(DefaultsSessionStore::userIDKey);
    // Here the id is gone before the model is made, so both sides agree on having no account. In
    // the signedOut row it went afterwards, which is a mismatch.
    HomeViewModel &anonymous = make();
    EXPECT_TRUE(runSync(anonymous.performMutation(&succeed)));

    // A running action refuses the next one and a refresh.
    appDefaults.set(DefaultsSessionStore::userIDKey, 42);
    HomeViewModel &m = make();
    bool release = false;
    Started<bool> first(m.performMutation([&]() -> QCoro::Task<void> {
        // The inner lambda is the coroutine, and it takes the flag as a parameter instead of
        // capturing it. Parameters are copied into the coroutine frame; captures would live in the
        // temporary lambda object, which is gone by the first resumption.
        return [](bool *released) -> QCoro::Task<void> {
            while (!*released) {
                // A real one-millisecond timer, not the manual clock, so waitUntil() below can
                // bring the loop to its end.
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }
        }(&release);
    }));
    // The task runs up to its first wait as soon as it is created, so the model is busy before the
    // event loop has turned.
    EXPECT_TRUE(m.isMutating());
    EXPECT_FALSE(runSync(m.performMutation(&succeed)));
    EXPECT_EQ(m.refusal(), Refusal::busy);
    EXPECT_EQ(m.refusalMessage(), QStringLiteral("Wait for the current change to finish."));
    runSync(m.refresh());
    // The refresh refused by the running action must not reach the server at all.
    EXPECT_TRUE(server.requests().isEmpty());
    release = true;
    ASSERT_TRUE(waitUntil([&] { return first.done(); }));
    EXPECT_TRUE(first.result());
    EXPECT_FALSE(m.isMutating());
    EXPECT_EQ(m.refusal(), Refusal::none) << "idle again: the reason is gone";
}

// Covers the whole path of a failed action: rollback, message, reload. A successful action then
// has to clear the message.
TEST_F(HomeModelTest, FailedActionRollsBackPublishesOneMessageAndReloads) {
    HomeViewModel &m = make();
    note(QStringLiteral("saved"), 1);
    // Committed before the action starts, so the rollback has to leave this note alone.
    store->save();
    m.reloadFromLibrary();
    const bool ok = runSync(m.performMutation([&]() -> QCoro::Task<void> {
        // Left unsaved on purpose: the rollback is what removes it from the context and, after the
        // reload, from the list.
        note(QStringLiteral("half done"), 2);
        return failWith(std::make_exception_ptr(StoreError(StoreError::Kind::Save, QStringLiteral("x"))));
    }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(failing.rollbacks, 1);
    EXPECT_FALSE(context->hasChanges());
    // A store error gets the general text for actions; its own detail "x" is not shown.
    EXPECT_EQ(m.actionError(), saveFailedText);
    EXPECT_FALSE(m.syncError());
    EXPECT_EQ(titles(m.notes()), QStringList({"saved"}));

    // No reload is called here: the action itself must refresh the lists and drop the earlier
    // error. The note with the higher second argument is listed first.
    EXPECT_TRUE(runSync(m.performMutation([&]() -> QCoro::Task<void> {
        note(QStringLiteral("added"), 3);
        store->save();
        return succeed();
    })));
    EXPECT_FALSE(m.actionError());
    EXPECT_EQ(titles(m.notes()), QStringList({"added", "saved"}));
}

TEST_F(HomeModelTest, MessageForErrorPrecedence) {
    // An empty message means the error has no text of its own, so the expected one depends on
    // whether it came from a refresh or an action.
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString message;
    };
    const QList<Case> cases = {
        {"offline", std::make_exception_ptr(NetworkError(QNetworkReply::HostNotFoundError, "x")),
         offlineText},
        {"timeoutIsOffline", std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, "x")),
         offlineText},
        {"homeData", std::make_exception_ptr(HomeDataError(HomeDataError::Kind::unsynced)),
         QStringLiteral("This note hasn’t finished syncing. Refresh your notes and try again.")},
        {"server", std::make_exception_ptr(APIError(APIError::Kind::serverError)), QString()},
        {"other", std::make_exception_ptr(std::runtime_error("x")), QString()},
    };
    HomeViewModel &m = make();
    // One model serves both passes. The first one leaves an action error behind, so it is cleared
    // before each case; otherwise the check that a refresh error stays out of actionError would
    // fail.
    for (const bool fromRefresh : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromRefresh ? " refresh" : " action"));
            m.clearActionError();
            m.messageForError(c.error, fromRefresh);
            const QString expected =
                !c.message.isEmpty() ? c.message : (fromRefresh ? refreshFailedText : saveFailedText);
            EXPECT_EQ(fromRefresh ? m.syncError() : m.actionError(), expected);
            if (fromRefresh) {
                EXPECT_FALSE(m.actionError());
            }
        }
    }
    // Once the session expired, its message wins over every later one.
    m.messageForError(std::make_exception_ptr(APIError(APIError::Kind::unauthorized)), false);
    EXPECT_TRUE(m.sessionExpired());
    for (const auto &c : cases) {
        m.messageForError(c.error, true);
        EXPECT_EQ(m.syncError(), expiredText);
        m.messageForError(c.error, false);
        EXPECT_EQ(m.actionError(), expiredText);
    }
}

// ---- reload, paging, search -------------------------------------------------

TEST_F(HomeModelTest, PagingByThirty) {
    // canLoadMoreAtFirst tells a full first page from one with more behind it.
    struct Case {
        int notes;
        QList<int> loadMores; // listed after each load-more
        bool canLoadMoreAtFirst;
    };
    // With 30 notes a load-more changes nothing, with 31 it adds the single note left, and with 95
    // the list grows from 30 to 60 and then to 90, leaving 5 unlisted.
    for (const Case &c : QList<Case>{{30, {30}, false}, {31, {31}, true}, {95, {60, 90}, true}}) {
        SCOPED_TRACE(c.notes);
        // The library is shared by the rows: unsaved changes are dropped and the earlier notes
        // deleted, so totalCount covers this row only.
        context->rollback();
        for (Note *n : store->loadLibrary(NoteLibraryQuery(), std::nullopt).notes) {
            store->deleteNote(n);
        }
        for (int i = 0; i < c.notes; ++i) {
            note(QStringLiteral("n%1").arg(i), i);
        }
        store->save();
        HomeViewModel &m = make();
        // Construction doesn't read the library; the first reload does.
        EXPECT_FALSE(m.hasLoaded());
        m.reloadFromLibrary();
        EXPECT_TRUE(m.hasLoaded());
        EXPECT_EQ(m.notes().size(), 30);
        EXPECT_EQ(m.canLoadMore(), c.canLoadMoreAtFirst);
        // The total covers the whole library, not only the 30 notes listed so far.
        EXPECT_EQ(m.totalCount(), c.notes);
        for (int listed : c.loadMores) {
            m.loadMore();
            EXPECT_EQ(m.notes().size(), listed);
        }
        // A content change keeps the listed count; a destination change goes back to 30.
        AppNotices::instance().post(AppNotices::RemoteContentChanged);
        // Checked right after the post, so the model handles this notice before post() returns.
        // With 95 notes the list stays at 90 and doesn't fall back to 30.
        EXPECT_EQ(m.notes().size(), c.loadMores.last());
        m.selectDestination(Kind::notes);
        EXPECT_EQ(m.notes().size(), 30);
    }
}

TEST_F(HomeModelTest, DestinationChangesClearTheSelectionAndReloadOnlyWhenDifferent) {
    note(QStringLiteral("a"), 1);
    Note *trashed = note(QStringLiteral("t"), 2);
    trashed->setIsTrashed(true);
    store->save();
    HomeViewModel &m = make();
    m.reloadFromLibrary();
    m.selectDestination(Kind::tag, QStringLiteral("Work"));
    // Nothing is pinned, so value() falls back to its second argument and the trashed note gets
    // selected.
    m.selectNote(m.pinnedNotes().value(0, store->noteWithID(trashed->id())));
    // Created after the selection above, so it counts only what choosing the same destination
    // again would emit.
    QSignalSpy selectionChanges(&m, &HomeViewModel::selectedNoteChanged);
    m.selectDestination(Kind::tag, QStringLiteral("Work"));
    EXPECT_EQ(selectionChanges.count(), 0);
    EXPECT_NE(m.selectedNote(), nullptr);
    // Leaving the trash selection: the trashed note does not stay selected.
    m.selectDestination(Kind::trash);
    EXPECT_EQ(m.selectedNote(), nullptr);
    // In the trash a reload keeps a trashed note selected, as it belongs to that destination.
    m.setSelectedNote(trashed);
    m.reloadFromLibrary();
    EXPECT_EQ(m.selectedNote(), trashed);
    m.setSelection(std::nullopt);
    EXPECT_EQ(m.selectedNote(), nullptr);
    // The same note and the same reload as above, but with no destination chosen: the trashed note
    // is now out of place and the reload drops it.
    m.setSelectedNote(trashed);
    m.reloadFromLibrary();
    EXPECT_EQ(m.selectedNote(), nullptr);

    // Destinations without a list of their own show the whole library.
    for (const Kind kind : {Kind::home, Kind::notes, Kind::tasks, Kind::askAI, Kind::dictations}) {
        m.selectDestination(kind);
        const NoteLibraryQuery query = m.libraryQuery();
        // An unfiltered query has each of these switches off and no tag.
        EXPECT_FALSE(query.audioOnly || query.textOnly || query.pinnedOnly || query.trashed || query.tag);
    }
    m.selectDestination(Kind::audio);
    EXPECT_TRUE(m.libraryQuery().audioOnly);
}

TEST_F(HomeModelTest, SearchIsDebouncedResetsPagingAndRecordsItsLength) {
    // Seventy notes allow a load-more from 30 to 60, so the search's return to the first page
    // shows in the count.
    for (int i = 0; i < 70; ++i) {
        note(QStringLiteral("note %1").arg(i), i);
    }
    store->save();
    HomeViewModel &m = make();
    m.reloadFromLibrary();
    m.loadMore();
    ASSERT_EQ(m.notes().size(), 60);
    m.selectNote(m.notes().first());

    // Three keystrokes 100 ms apart: one search, 200 ms after the last.
    QSignalSpy loads(&m, &HomeViewModel::notesChanged);
    // Keystrokes fall at 0, 100 and 200 ms, and the loop ends at 300 ms. A timer not restarted by
    // the later keys would have searched at 200 ms; the restarted one is due at 400 ms.
    for (const QString &text : {QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("note")}) {
        m.setSearchText(text);
        clock.advance(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(m.selectedNote(), m.notes().first()) << "nothing searched yet";
    EXPECT_TRUE(events.isEmpty());
    clock.advance(std::chrono::milliseconds(100));
    // The search clears the selection and starts again with 30 notes.
    EXPECT_EQ(m.selectedNote(), nullptr);
    EXPECT_EQ(m.notes().size(), 30);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].name(), QStringLiteral("note_searched"));
    EXPECT_EQ(events[0].properties()->value("query_length").toLongLong(), 4);

    // Typed and deleted within the interval: one search with the unchanged
    // text; the length counts without the spaces around it.
    m.setSearchText(QStringLiteral("  ab "));
    clock.advance(std::chrono::milliseconds(200));
    // Replaced after 50 ms, before its interval has passed, so this text is not searched and
    // records no event.
    m.setSearchText(QStringLiteral("  ab x"));
    clock.advance(std::chrono::milliseconds(50));
    m.setSearchText(QStringLiteral("  ab "));
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[1].properties()->value("query_length").toLongLong(), 2);
    EXPECT_EQ(events[2].properties()->value("query_length").toLongLong(), 2);
    // Blank text searches with the spaces but records nothing.
    m.setSearchText(QStringLiteral("   "));
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(events.size(), 3);
    EXPECT_EQ(m.libraryQuery().search, QStringLiteral("   "));
    EXPECT_FALSE(m.showsDashboard());
}

TEST_F(HomeModelTest, FailedReadKeepsTheListsAndCountsWaitingRecordings) {
    Note *waiting = note(QStringLiteral("waiting"), 1);
    // A recording waits when its note has a local audio path and is not uploading. The second note
    // has a path too but is marked as uploading, so it counts only there.
    waiting->setLocalAudioPath(QStringLiteral("/a/1.m4a"));
    Note *uploading = note(QStringLiteral("uploading"), 2);
    uploading->setLocalAudioPath(QStringLiteral("/a/2.m4a"));
    uploading->setIsUploading(true);
    store->save();
    HomeViewModel &m = make();
    m.reloadFromLibrary();
    EXPECT_EQ(m.recordingsWaiting(), 1);
    EXPECT_EQ(m.recordingsUploading(), 1);

    // Set on the store wrapper the model reads through; the notes themselves stay in the store
    // underneath.
    failing.failReads = true;
    m.reloadFromLibrary();
    EXPECT_EQ(m.loadError(), QStringLiteral("Your notes couldn’t be read from this computer. Try again."));
    // The lists of the last good read stay, and with them the loaded state, so a read error
    // doesn't look like an empty library.
    EXPECT_EQ(m.notes().size(), 2);
    EXPECT_TRUE(m.hasLoaded());
    EXPECT_FALSE(m.showsWelcome());
    failing.failReads = false;
    m.reloadFromLibrary();
    // The next good read clears the message.
    EXPECT_FALSE(m.loadError());
}

// ---- refresh ----------------------------------------------------------------

TEST_F(HomeModelTest, RefreshPagesRecordTheStartTimeAndRunTheTail) {
    routeTail();
    server.routeHandler("GET", "/api/v1/notes", [](const RecordedRequest &request) {
        const qint64 page = request.query.queryItemValue("page").toLongLong();
        // Page p brings ids p*10 and p*10+1, so the three pages give 10, 11, 20, 21, 30 and 31:
        // six different notes and none merged.
        return notesPage(page, 3, 2, page * 10);
    });
    HomeViewModel &m = make();
    // The start is kept because the stored date must be this one. With the end time, a note
    // changed on the server while the pages were being read could be missed by the next run.
    const QDateTime started = clock.now();
    run(m.refresh());

    const auto requests = server.requests("GET", "/api/v1/notes");
    ASSERT_EQ(requests.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].query.queryItemValue("page"), QString::number(i + 1));
        EXPECT_EQ(requests[i].query.queryItemValue("limit"), QStringLiteral("100"));
        // Nothing is stored yet, so the first run asks for the notes without a date.
        EXPECT_FALSE(requests[i].query.hasQueryItem("lastSyncDate"));
    }
    // Whole seconds with a Z, which is a form that construction reads back.
    EXPECT_EQ(appDefaults.string(QStringLiteral("mac.account.42.last_sync_date")),
              QStringLiteral("2026-01-01T09:00:00Z"));
    EXPECT_EQ(m.lastSynced(), started);
    EXPECT_EQ(m.notes().size(), 6);
    EXPECT_EQ(m.tags().size(), 1);
    EXPECT_EQ(m.userDetails()->fullName, QStringLiteral("Ada Lovelace"));
    EXPECT_FALSE(m.isRefreshing());
    EXPECT_FALSE(m.syncError());

    // The next run starts from the stored date.
    server.clearRequests();
    // Zero pages and no items is a valid answer when nothing has changed: the run ends after one
    // request.
    server.route("GET", "/api/v1/notes", notesPage(1, 0, 0));
    run(m.refresh());
    const auto again = server.requests("GET", "/api/v1/notes");
    ASSERT_EQ(again.size(), 1);
    // Fully decoded, because the colons of the time may be percent-encoded in the query.
    EXPECT_EQ(again[0].query.queryItemValue("lastSyncDate", QUrl::FullyDecoded),
              QStringLiteral("2026-01-01T09:00:00Z"));
}

TEST_F(HomeModelTest, RefreshFailuresKeepTheSyncDateAndStillRunTheTail) {
    // pages are the answers to successive page requests; message is the sync error expected after
    // them.
    struct Case {
        const char *name;
        QList<ScriptedResponse> pages;
        QString message;
        bool expired;
    };
    // wrongPage answers the request for page 1 with page 2, and negativeCount has a total of -1:
    // both are rejected though the status is 200. In secondPageFails the first page is good, but
    // half a run must not store a date.
    const QList<Case> cases = {
        {"notSuccessful", {notesPage(1, 1, 1, 1, false)}, refreshFailedText, false},
        {"wrongPage", {notesPage(2, 3)}, refreshFailedText, false},
        {"negativeCount", {notesPage(1, 1, 1, 1, true, -1)}, refreshFailedText, false},
        {"secondPageFails", {notesPage(1, 2), ScriptedResponse::json(500, "{}")}, refreshFailedText, false},
        {"unauthorized", {ScriptedResponse::json(401, "{}")}, expiredText, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before make(), so neither the model nor the defaults hold a date and both checks
        // below prove that none was written.
        appDefaults.remove(QStringLiteral("mac.account.42.last_sync_date"));
        server.clearRequests();
        routeTail();
        server.routeSequence("GET", "/api/v1/notes", c.pages);
        HomeViewModel &m = make();
        run(m.refresh());
        EXPECT_EQ(m.syncError(), c.message);
        EXPECT_FALSE(m.actionError());
        EXPECT_EQ(m.sessionExpired(), c.expired);
        EXPECT_FALSE(appDefaults.contains(QStringLiteral("mac.account.42.last_sync_date")));
        EXPECT_FALSE(m.lastSynced());
        EXPECT_FALSE(m.isRefreshing());
        // Tags and profile are asked for once even when the pages failed, an expired session
        // included.
        EXPECT_EQ(server.requests("GET", "/api/v1/notes/tags").size(), 1);
        EXPECT_EQ(server.requests("GET", "/api/v1/users/me").size(), 1);
        // An expired session refuses every later refresh.
        server.clearRequests();
        run(m.refresh());
        EXPECT_EQ(server.requests().isEmpty(), c.expired);
    }
}

TEST_F(HomeModelTest, RefreshWithoutConnectionIsOffline) {
    routeTail();
    // Port 1 of this machine, where the fixture's server isn't expected to listen. The connection
    // itself fails, which gives the offline text and not the general refresh one.
    qputenv("CORVANE_API_BASE_URL", "http://127.0.0.1:1/api/v1");
    HomeViewModel &m = make();
    run(m.refresh());
    EXPECT_EQ(m.syncError(), offlineText);
    EXPECT_FALSE(m.isRefreshing());
    EXPECT_TRUE(m.hasLoaded()); // the tail's reload still ran
}

TEST_F(HomeModelTest, AccountSwitchDuringARefreshStopsItQuietly) {
    routeTail();
    // The account changes while the server is answering, so the page arrives at a model whose
    // account is no longer the stored one. It claims two pages, so a model that carried on would
    // ask for the second.
    server.routeHandler("GET", "/api/v1/notes", [this](const RecordedRequest &) {
        appDefaults.set(DefaultsSessionStore::userIDKey, 7);
        return notesPage(1, 2);
    });
    HomeViewModel &m = make();
    run(m.refresh());
    EXPECT_FALSE(m.isRefreshing());
    EXPECT_FALSE(m.syncError());
    EXPECT_FALSE(m.lastSynced());
    EXPECT_FALSE(appDefaults.contains(QStringLiteral("mac.account.42.last_sync_date")));
    EXPECT_EQ(server.requests("GET", "/api/v1/notes").size(), 1);
    // A failed refresh still runs the tail, but a change of account skips it: these requests would
    // be made for someone else.
    EXPECT_TRUE(server.requests("GET", "/api/v1/notes/tags").isEmpty());
    // The note in the page already received must not be written to the library either.
    EXPECT_TRUE(store->loadLibrary(NoteLibraryQuery(), std::nullopt).notes.isEmpty());
}

TEST_F(HomeModelTest, AModelGoneDuringARefreshEndsTheRequestItWaitsOn) {
    // The service answers 503 at one step of the refresh: the request waits to
    // try again, and the model goes meanwhile (another account, the window closed).
    struct Case {
        const char *name;
        QString busyPath;
    };
    const QList<Case> cases = {
        {"notes page", QStringLiteral("/api/v1/notes")},
        {"tags", QStringLiteral("/api/v1/notes/tags")},
        {"profile", QStringLiteral("/api/v1/users/me")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/api/v1/notes", notesPage(1, 1, 0));
        routeTail();
        // Set after the usual answers, so it replaces the one for this row's path; the steps
        // before it succeed and the refresh gets that far.
        server.route("GET", c.busyPath, ScriptedResponse::json(503, "{}"));
        make();
        // Not run(), which would move the clock to the wait and let the request try again.
        Started<bool> refreshing(completed(model->refresh()));
        // The wait for the retry sits on the manual clock, which nothing advances here. Without a
        // cancellation it would not end.
        ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
        model.reset();
        ASSERT_TRUE(waitUntil([&] { return refreshing.done(); })) << "the refresh still waits for the service";
        // The sleep is cancelled, not left behind, and the single request shows that no retry was
        // sent.
        EXPECT_EQ(clock.pendingSleeps(), 0);
        EXPECT_EQ(server.requests("GET", c.busyPath).size(), 1);
        server.clearRequests();
    }
}

TEST_F(HomeModelTest, ASecondRefreshRequestLeavesTheRunningOneToFinish) {
    routeTail();
    server.route("GET", "/api/v1/notes", notesPage(1, 1, 2, 10));
    HomeViewModel &m = make();
    QSignalSpy refusedSpy(&m, &HomeViewModel::refused);
    // Returns no task to wait for, so the test follows the refresh through isRefreshing().
    m.requestRefresh();
    ASSERT_TRUE(m.isRefreshing());
    m.requestRefresh(); // the button pressed again while the first waits for its page
    ASSERT_TRUE(waitUntil([&] { return !m.isRefreshing(); }));

    EXPECT_EQ(server.requests("GET", "/api/v1/notes").size(), 1);
    // No wait has moved the manual clock, so the start of the refresh still equals the present
    // time.
    EXPECT_EQ(m.lastSynced(), clock.now());
    EXPECT_TRUE(appDefaults.contains(QStringLiteral("mac.account.42.last_sync_date")));
    EXPECT_EQ(m.notes().size(), 2);
    EXPECT_EQ(server.requests("GET", "/api/v1/notes/tags").size(), 1);
    // With value_or() a missing profile fails the comparison; dereferencing an empty optional
    // would be undefined.
    EXPECT_EQ(m.userDetails().value_or(UserDetailsData()).fullName, QStringLiteral("Ada Lovelace"));
    EXPECT_FALSE(m.syncError());
    EXPECT_TRUE(refusedSpy.isEmpty()) << "the refresh asked for runs; nothing to say";
}

TEST_F(HomeModelTest, TagsAndProfileOfTheTail) {
    server.route("GET", "/api/v1/notes", notesPage(1, 1, 0));
    // The fields describe the second refresh of a row; the first only fills the model with two
    // tags.
    struct Case {
        const char *name;
        bool enabled;
        ScriptedResponse tags;
        ScriptedResponse profile;
        int tagCount;
        bool expired;
        bool profileShown;
    };
    // A failed tags request keeps the two old tags, a good one replaces them with its single tag,
    // and switching tags off empties the list. A profile of user 7 is dropped without counting as
    // an error.
    const QList<Case> cases = {
        {"tagsServerError", true, ScriptedResponse::json(500, "{}"), profile(42, "Ada"), 2, false, true},
        {"tagsUnauthorized", true, ScriptedResponse::json(401, "{}"), profile(42, "Ada"), 2, true, true},
        {"foreignProfile", true, tagsAnswer(tag(1, "A")), profile(7, "Eve"), 1, false, false},
        {"profileUnauthorized", true, tagsAnswer(tag(1, "A")), ScriptedResponse::json(401, "{}"), 1, true,
         false},
        {"tagsDisabled", false, tagsAnswer(tag(1, "A")), profile(42, "Ada"), 0, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        appDefaults.remove(HomeViewModel::userDetailsKey);
        appDefaults.remove(QStringLiteral("mac.account.42.last_sync_date"));
        tagsEnabled = true;
        server.route("GET", "/api/v1/notes/tags", tagsAnswer(tag(1, "Old") + "," + tag(2, "Older")));
        // The profile fails in the first refresh, so one shown at the end can only come from the
        // second.
        server.route("GET", "/api/v1/users/me", ScriptedResponse::json(500, "{}"));
        HomeViewModel &m = make();
        run(m.refresh());
        ASSERT_EQ(m.tags().size(), 2);
        // Neither answer with tag "A" contains "Old". It is selected to show what becomes of a
        // destination whose tag has gone.
        m.selectDestination(Kind::tag, QStringLiteral("Old"));

        tagsEnabled = c.enabled;
        server.route("GET", "/api/v1/notes/tags", c.tags);
        server.route("GET", "/api/v1/users/me", c.profile);
        run(m.refresh());
        EXPECT_EQ(m.tags().size(), c.tagCount);
        EXPECT_EQ(m.sessionExpired(), c.expired);
        // Errors of the tail set no sync message, not even a 401, which still marks the session as
        // expired.
        EXPECT_FALSE(m.syncError());
        EXPECT_EQ(m.userDetails().has_value(), c.profileShown);
        EXPECT_EQ(appDefaults.contains(HomeViewModel::userDetailsKey), c.profileShown);
        // The tag destination survives even when its tag is missing from the new list; only
        // switching tags off sends the model back to home.
        EXPECT_EQ(m.selectionKind(), c.enabled ? Kind::tag : Kind::home);
    }
}

TEST_F(HomeModelTest, AccountNoticeRefreshesTheProfile) {
    server.route("GET", "/api/v1/users/me", profile(42, "Grace Hopper"));
    HomeViewModel &m = make();
    AppNotices::instance().post(AppNotices::RemoteAccountChanged);
    // The notice only starts the request, so the profile arrives some turns of the event loop
    // later.
    ASSERT_TRUE(waitUntil([&] { return m.userDetails().has_value(); }));
    EXPECT_EQ(m.firstName(), QStringLiteral("Grace"));
}

// ---- derived texts ----------------------------------------------------------

TEST_F(HomeModelTest, TitlesGreetingsAndNames) {
    HomeViewModel &m = make();
    // A tag destination uses the tag's own name as its title.
    const QList<std::pair<HomeDestination, QString>> titles = {
        {Kind::home, "Home"},       {Kind::notes, "All notes"},       {Kind::audio, "Audio notes"},
        {Kind::text, "Text notes"}, {Kind::dictations, "Dictations"}, {HomeDestination::tag("Work"), "Work"},
    };
    for (const auto &[destination, title] : titles) {
        m.setSelection(destination);
        EXPECT_EQ(m.destinationTitle(), title);
    }
    m.setSelection(std::nullopt);
    // No destination is treated like home, for the title and for the dashboard.
    EXPECT_EQ(m.destinationTitle(), QStringLiteral("Home"));
    EXPECT_TRUE(m.showsDashboard());
    // A single space already counts as search text. The dashboard goes at once, without waiting
    // for the search interval.
    m.setSearchText(QStringLiteral(" "));
    EXPECT_FALSE(m.showsDashboard());
    m.setSearchText(QString());

    struct Greeting {
        QTime time;
        const char *name;
        const char *text;
    };
    // The rows sit on both sides of each change: 11:59 is morning and 12:00 afternoon, 17:59 is
    // afternoon and 18:00 evening. Midnight starts the morning. The times are UTC, the zone the
    // fixture gives the model.
    const QList<Greeting> greetings = {
        {QTime(0, 0), "", "Good morning"},
        {QTime(9, 0), "Ada", "Good morning, Ada"},
        {QTime(11, 59), "", "Good morning"},
        {QTime(12, 0), "", "Good afternoon"},
        {QTime(17, 59), "Ada", "Good afternoon, Ada"},
        {QTime(18, 0), "", "Good evening"},
        {QTime(23, 59), "", "Good evening"},
    };
    for (const auto &g : greetings) {
        SCOPED_TRACE(g.text);
        // One model serves the loop, so name and time must be read at each call. An empty name
        // leaves out the comma as well.
        appDefaults.set(HomeViewModel::userNameKey, QString::fromUtf8(g.name));
        clock.setNow(QDateTime(QDate(2026, 1, 1), g.time, Qt::UTC));
        EXPECT_EQ(m.greeting(), QString::fromUtf8(g.text));
    }

    appDefaults.set(HomeViewModel::userNameKey, QStringLiteral("Grace Hopper"));
    EXPECT_EQ(m.firstName(), QStringLiteral("Grace"));
    // Only spaces separate names: the tab stays part of the first one.
    appDefaults.set(HomeViewModel::userNameKey, QStringLiteral("\tTab Name"));
    EXPECT_EQ(m.firstName(), QStringLiteral("\tTab"));
    UserDetailsData details;
    details.userId = 42;
    // Leading and repeated spaces give no empty first name.
    details.fullName = QStringLiteral("  Ada   Lovelace");
    m.applyUserDetails(details);
    EXPECT_EQ(m.firstName(), QStringLiteral("Ada"));
    details.fullName = QString();
    m.applyUserDetails(details);
    EXPECT_EQ(m.firstName(), QString()) << "a present profile wins over user_name";
}

TEST_F(HomeModelTest, WelcomeAndStarredPreview) {
    // Five pinned notes exceed both limits: the pinned list stops at four and the preview at
    // three, highest second argument first.
    for (int i = 0; i < 5; ++i) {
        note(QStringLiteral("pin %1").arg(i), i)->setIsPinned(true);
    }
    store->save();
    HomeViewModel &m = make();
    // Before the first read the model can't know whether the library is empty, so it doesn't
    // welcome anyone yet.
    EXPECT_FALSE(m.showsWelcome());
    m.reloadFromLibrary();
    EXPECT_EQ(m.pinnedNotes().size(), 4);
    EXPECT_EQ(titles(m.starredPreview()), QStringList({"pin 4", "pin 3", "pin 2"}));
    EXPECT_FALSE(m.showsWelcome());

    for (Note *n : store->loadLibrary(NoteLibraryQuery(), std::nullopt).notes) {
        store->deleteNote(n);
    }
    store->save();
    m.reloadFromLibrary();
    EXPECT_TRUE(m.showsWelcome());

    // During the first refresh of an account that never synced the welcome stays hidden.
    server.routeHandler("GET", "/api/v1/notes", [&](const RecordedRequest &) {
        // Checked inside the handler, as the refresh is in progress only while its request is
        // being served.
        EXPECT_FALSE(m.showsWelcome());
        return notesPage(1, 1, 0);
    });
    routeTail();
    run(m.refresh());
    // The refresh brought no notes, so the library is known to be empty and the welcome returns.
    EXPECT_TRUE(m.showsWelcome());
}

// ---- selection ----------------------------------------------------------------

TEST_F(HomeModelTest, SelectionIsRememberedPerAccount) {
    Note *a = note(QStringLiteral("a"), 1);
    Note *b = note(QStringLiteral("b"), 2);
    store->save();
    HomeViewModel &m = make();
    EXPECT_EQ(m.selectedNoteKey(), QStringLiteral("mac.account.42.selected_note"));
    m.selectNote(a);
    // Stored in upper case without braces, a form the comparison has to reproduce exactly.
    EXPECT_EQ(appDefaults.string(m.selectedNoteKey()), a->id().toString(QUuid::WithoutBraces).toUpper());
    a->setIsLocked(true);
    // The fake unlocker accepts by default, so this records the note as unlocked.
    EXPECT_TRUE(runSync(m.unlockSelectedNote()));
    EXPECT_EQ(m.unlockedNoteID(), a->id());
    m.selectNote(a);
    EXPECT_EQ(m.unlockedNoteID(), a->id()) << "same note keeps the unlock";
    m.setSelectedNote(b);
    EXPECT_EQ(m.unlockedNoteID(), a->id()) << "a direct assignment keeps it too";
    // Puts the first note back, so the next call really moves to a different one. That is what
    // ends the unlock.
    m.setSelectedNote(a);
    m.selectNote(b);
    EXPECT_FALSE(m.unlockedNoteID());

    appDefaults.remove(DefaultsSessionStore::userIDKey);
    // This make() destroys the model used above; m must not be touched after it.
    EXPECT_EQ(make().selectedNoteKey(), QStringLiteral("mac.account.none.selected_note"));
}

TEST_F(HomeModelTest, OpeningAndUnlocking) {
    Note *open = note(QStringLiteral("open"), 1);
    Note *locked = note(QStringLiteral("locked"), 2);
    locked->setIsLocked(true);
    Note *other = note(QStringLiteral("other"), 3);
    store->save();
    // answer is the unlocker's reply, shown the result expected from openNote(), and prompts how
    // often the unlocker is asked.
    struct Case {
        const char *name;
        Note *note;
        bool answer;
        bool switchDuringPrompt;
        bool shown;
        int prompts;
    };
    // In the last row the prompt is accepted but another note was selected meanwhile. The reply
    // belongs to a note no longer in view, so opening fails and no unlock is recorded.
    const QList<Case> cases = {
        {"unlockedNote", open, false, false, true, 0},
        {"lockedAccepted", locked, true, false, true, 1},
        {"lockedRefused", locked, false, false, false, 1},
        {"selectionChangedDuringPrompt", locked, true, true, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per row, so no selection or unlock carries over. The unlocker belongs to the
        // fixture and has to be reset by hand.
        HomeViewModel &m = make();
        unlocker.calls = 0;
        unlocker.answer = c.answer;
        // Runs while openNote() is suspended on the unlocker, after the prompt appears and before
        // its answer is returned.
        unlocker.during = c.switchDuringPrompt ? std::function<void()>([&] { m.selectNote(other); })
                                               : std::function<void()>();
        EXPECT_EQ(runSync(m.openNote(c.note)), c.shown);
        EXPECT_EQ(unlocker.calls, c.prompts);
        // A note that isn't locked opens without a prompt and so leaves no unlocked id.
        EXPECT_EQ(m.unlockedNoteID().has_value(), c.shown && c.prompts > 0);
    }
    // The reasons pile up over the rows; the first comes from lockedAccepted, as the row before it
    // asks nothing.
    EXPECT_EQ(unlocker.reasons.value(0), QStringLiteral("Unlock this note in Corvane"));
    HomeViewModel &m = make();
    EXPECT_FALSE(runSync(m.unlockSelectedNote())) << "nothing selected";
}

TEST_F(HomeModelTest, OpenRequestsBySeverId) {
    // requested is a QVariant because its type matters, not only its value.
    struct Case {
        const char *name;
        QVariant requested;
        QString serverId;
        bool trashed;
        bool selected;
    };
    // The server id is compared as a number: "+17" matches 17, while " 17" and "17.0" don't count
    // as whole numbers. The requested id must be an integer of either width, as the text "17" is
    // refused. A trashed note is not opened even when its id matches.
    const QList<Case> cases = {
        {"plain", 17, "17", false, true},          {"plusSign", 17, "+17", false, true},
        {"leadingSpace", 17, " 17", false, false}, {"decimal", 17, "17.0", false, false},
        {"inTrash", 17, "17", true, false},        {"idAsText", QStringLiteral("17"), "17", false, false},
        {"longId", qint64(17), "17", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this row's target in the library, so no earlier note with the same id can
        // answer.
        clearLibrary();
        Note *target = note(QStringLiteral("target"), 1);
        target->setServerNoteId(c.serverId);
        target->setIsTrashed(c.trashed);
        store->save();
        HomeViewModel &m = make();
        // Starting in the trash makes both outcomes visible: a request that is met moves to the
        // notes, a refused one leaves the destination alone.
        m.selectDestination(Kind::trash);
        AppNotices::instance().post(AppNotices::OpenNoteRequested, {{QStringLiteral("noteId"), c.requested}});
        EXPECT_EQ(m.selectedNote() == target, c.selected);
        EXPECT_EQ(m.selectionKind(), c.selected ? Kind::notes : Kind::trash);
    }
}

// ---- start-up -------------------------------------------------------------------

TEST_F(HomeModelTest, StartRunsOncePurgesExpiredTrashAndRestoresTheSelection) {
    const QDateTime now = clock.now();
    const QString audio = AccountAudioFiles::audioDirectory(42, dataDir.path());
    QDir().mkpath(audio);
    // Creates an empty file in the account's audio folder and returns its path; the purge only
    // needs it to exist.
    const auto recording = [&](const QString &name) {
        QFile file(audio + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    };
    Note *edge = note(QStringLiteral("exactly 30 days"), 1);
    edge->setIsTrashed(true);
    // Together with the next note this fixes the limit: exactly 30 days is kept, 30 days and one
    // second is purged.
    edge->setDeletedAt(now.addDays(-30));
    Note *older = note(QStringLiteral("a second older"), 2);
    older->setIsTrashed(true);
    older->setDeletedAt(now.addDays(-30).addSecs(-1));
    older->setLocalAudioPath(recording(QStringLiteral("OLD.m4a")));
    // Trashed without a deletion date, so its age is unknown and it must stay.
    Note *undated = note(QStringLiteral("no date"), 3);
    undated->setIsTrashed(true);
    Note *remembered = note(QStringLiteral("remembered"), 4);
    store->save();
    // Copied now, because the purge deletes the note and the pointer can't be used afterwards.
    const QUuid olderId = older->id();
    // Written with braces and in lower case, unlike what the model stores, so restoring must
    // accept this form too.
    appDefaults.set(QStringLiteral("mac.account.42.selected_note"), remembered->id().toString());

    routeTail();
    server.route("GET", "/api/v1/notes", notesPage(1, 1, 0));
    HomeViewModel &m = make();
    run(m.start());
    // The second start must do nothing: a single notes request is counted for both.
    run(m.start());
    EXPECT_TRUE(m.started());
    EXPECT_EQ(server.requests("GET", "/api/v1/notes").size(), 1);
    EXPECT_EQ(store->noteWithID(olderId), nullptr);
    // The recording goes together with the purged note.
    EXPECT_FALSE(QFile::exists(audio + QStringLiteral("/OLD.m4a")));
    NoteLibraryQuery trash;
    trash.trashed = true;
    EXPECT_EQ(titles(store->loadLibrary(trash, std::nullopt).notes),
              QStringList({"no date", "exactly 30 days"}));
    EXPECT_EQ(m.selectedNote(), remembered);
    EXPECT_TRUE(m.hasLoaded());
    // Nothing asked the backend to delete anything.
    EXPECT_TRUE(server.requests("DELETE", "/api/v1/notes").isEmpty());

    // stored is the remembered id; in each of these rows the start must end with nothing selected.
    struct Restore {
        const char *name;
        QString stored;
    };
    // The trashed note still exists, as it is the one kept at exactly 30 days, so it is turned
    // down for being in the trash and not for being missing.
    for (const Restore &r : QList<Restore>{{"trashedNote", edge->id().toString()},
                                           {"unknown", QUuid::createUuid().toString()},
                                           {"garbage", QStringLiteral("not a uuid")}}) {
        SCOPED_TRACE(r.name);
        appDefaults.set(QStringLiteral("mac.account.42.selected_note"), r.stored);
        HomeViewModel &fresh = make();
        run(fresh.start());
        EXPECT_EQ(fresh.selectedNote(), nullptr);
    }
}

TEST_F(HomeModelTest, RecordingsOutsideTheAudioFolderAreNeverDeleted) {
    // A second temporary folder, outside the data directory the model was given.
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.filePath(QStringLiteral("precious.m4a"));
    QFile(precious).open(QIODevice::WriteOnly);
    Note *n = note(QStringLiteral("points elsewhere"), 1);
    n->setLocalAudioPath(precious);
    store->save();
    HomeViewModel &m = make();
    // Selected first, so the deletion also has to clear the selection.
    m.selectNote(n);
    m.deleteNoteLocally(n);
    EXPECT_EQ(m.selectedNote(), nullptr);
    // The note is gone but its file stays: a stored path alone doesn't entitle the model to delete
    // what it points to.
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_TRUE(store->loadLibrary(NoteLibraryQuery(), std::nullopt).notes.isEmpty());
}

} // namespace
