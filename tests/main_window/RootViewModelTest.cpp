// The main window's root model: routes and back navigation, screen names,
// search, sidebar rows and counts, banners, session hand-off and the trash
// undo toast on a manual clock.

#include "RootFixture.h"

#include "backend/APIError.h"
#include "backend/ServiceRetryStatus.h"
#include "home/HomeDestination.h"
#include "library/Note.h"
#include "library/NoteTask.h"
#include "main_window/DestinationScreen.h"
#include "main_window/NoteRowsModel.h"
#include "main_window/SidebarModel.h"
#include "main_window/TrashUndoTimer.h"

#include <QDialog>
#include <QSignalSpy>

namespace {

using Kind = HomeDestination::Kind;

// Adds helpers for opening notes and reading the sidebar to the fixture; its constructor has
// already built the root, but appear() is left to each test, so notes can be saved before the
// first load.
class RootViewModelTest : public RootFixture {
protected:
    // Opening may have to wait for an unlock, so this waits until the note is on the stack. A
    // failed ASSERT here leaves this helper only, not the test that called it.
    void openAndWait(Note *n, const QString &inspector = QString()) {
        root->open(n, inspector);
        ASSERT_TRUE(waitUntil([&] { return root->pathDepth() > 0 && root->currentNote() == n; }));
    }
    QStringList sidebarTitles() const {
        QStringList titles;
        for (const auto &row : root->sidebar()->rows()) {
            // Headers are put in brackets, so a header cannot be mistaken for a row with the same
            // title.
            titles.append(row.header ? "[" + row.title + "]" : row.title);
        }
        return titles;
    }
    int badgeOf(Kind kind) const {
        for (const auto &row : root->sidebar()->rows()) {
            if (!row.header && row.destination.kind() == kind) {
                return row.badge;
            }
        }
        // Tells a missing row from one whose badge is 0; the Ask AI check relies on this.
        return -1;
    }
};

// Each case selects a destination and checks the one screen view it records, its detail route, its
// search field and what the find command focuses.
TEST_F(RootViewModelTest, EveryDestinationRecordsItsScreenAndShowsItsRoute) {
    appear();
    // Showing the window records the Home screen by itself.
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(screens[0], screen("Home"));
    // Home is already shown after appear(), so its row comes last, where selecting it is a real
    // change. Ask AI and dictations have no search field yet keep the default prompt.
    const struct {
        const char *name;
        HomeDestination destination;
        Screen expected;
        QString route;
        bool search;
        QString prompt;
        const char
            *find; // what the window's find focuses: the notes' or tasks' search, the chats' or nothing
    } cases[] = {
        {"notes", Kind::notes, screen("Home", "all"), "noteList", true, "Search notes", "search"},
        {"audio", Kind::audio, screen("Home", "audio"), "noteList", true, "Search notes", "search"},
        {"text", Kind::text, screen("Home", "text"), "noteList", true, "Search notes", "search"},
        {"pinned", Kind::pinned, screen("Home", "pinned"), "noteList", true, "Search notes", "search"},
        {"tag", HomeDestination::tag("Work"), screen("Home", "tag"), "noteList", true, "Search notes",
         "search"},
        {"tasks", Kind::tasks, screen("TasksList"), "tasks", true, "Search tasks", "search"},
        {"trash", Kind::trash, screen("Trash"), "noteList", true, "Search notes", "search"},
        {"askAI", Kind::askAI, screen("AskAI"), "askAI", false, "Search notes", "chats"},
        {"dictations", Kind::dictations, screen("Dictations"), "dictations", false, "Search notes", ""},
        {"home", Kind::home, screen("Home"), "welcome", true, "Search notes", "search"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so exactly one new entry is expected.
        screens.clear();
        model->setSelection(c.destination);
        ASSERT_EQ(screens.size(), 1);
        EXPECT_EQ(screens[0], c.expected);
        EXPECT_EQ(root->detailRoute(), c.route);
        EXPECT_EQ(root->showsSearch(), c.search);
        EXPECT_EQ(root->searchPrompt(), c.prompt);
        EXPECT_EQ(DestinationScreen::of(c.destination).name, c.expected.name);
        // The spies are made anew in each round, so their counts start at zero. At most one of the
        // two signals may fire, and for dictations neither does.
        QSignalSpy search(root.get(), &RootViewModel::searchFocusRequested);
        QSignalSpy chats(root.get(), &RootViewModel::chatSearchFocusRequested);
        root->focusSearch();
        EXPECT_EQ(search.count(), QLatin1String(c.find) == QLatin1String("search") ? 1 : 0);
        EXPECT_EQ(chats.count(), QLatin1String(c.find) == QLatin1String("chats") ? 1 : 0);
    }
    EXPECT_EQ(DestinationScreen::of(std::nullopt).name, "Home");
}

// Follows the note stack through opening, opening a source, going back, changing the destination
// and a refused unlock. Steps build on one another, so their order matters.
TEST_F(RootViewModelTest, NoteStackOpensGoesBackAndEmptiesOnADestinationChange) {
    Note *a = savedNote("Alpha", 1);
    Note *b = savedNote("Beta", 2);
    appear();
    model->setSelection(HomeDestination(Kind::notes));
    EXPECT_FALSE(root->canGoBack());

    openAndWait(a, "crafts");
    EXPECT_EQ(root->detailRoute(), "note");
    EXPECT_EQ(root->currentInspector(), "crafts");
    EXPECT_TRUE(root->canGoBack());
    // The column offers its own back only while no note screen (with the back of its header) shows.
    EXPECT_TRUE(root->showsToolbarBack());
    // The note route keeps this screen for the rest of the test.
    routes.add(QStringLiteral("note"), QUrl(QStringLiteral("qrc:/Some/Note.qml")));
    EXPECT_FALSE(root->showsToolbarBack());

    // Opening replaces the stack; the source note replaces the top.
    openAndWait(b);
    // Depth 1 and not 2: the second note took the place of the first, so one step back leads to
    // the list.
    EXPECT_EQ(root->pathDepth(), 1);
    root->openSource(a);
    EXPECT_EQ(root->pathDepth(), 1);
    EXPECT_EQ(root->currentNote(), a);
    // The source note opens without an inspector; nothing carries over from the note before it.
    EXPECT_EQ(root->currentInspector(), "");

    root->back();
    EXPECT_EQ(root->pathDepth(), 0);
    EXPECT_EQ(root->detailRoute(), "noteList");
    root->back(); // nothing left to pop
    EXPECT_EQ(root->pathDepth(), 0);

    // A destination change pops the note screen before its screen view.
    openAndWait(a);
    // Cleared after the note is open, so the list below holds only what the change of destination
    // records.
    screens.clear();
    model->setSelection(HomeDestination(Kind::trash));
    EXPECT_EQ(root->pathDepth(), 0);
    EXPECT_EQ(screens, QList<Screen>{screen("Trash")});

    // Choosing the destination shown already in the sidebar closes the open
    // note, for the home pane too, without a second screen view.
    const struct {
        const char *name;
        HomeDestination destination;
        const char *route;
    } shown[] = {{"all notes", HomeDestination(Kind::notes), "noteList"},
                 {"home", HomeDestination(Kind::home), "homeDashboard"},
                 {"tag", HomeDestination::tag("Work"), "noteList"}};
    for (const auto &c : shown) {
        SCOPED_TRACE(c.name);
        // Makes the destination the current one first, so that select() below asks for what is
        // already shown.
        model->setSelection(c.destination);
        openAndWait(a);
        // The selection above may have recorded a view of its own; from here on none may follow.
        screens.clear();
        root->select(int(c.destination.kind()), c.destination.tagName());
        EXPECT_EQ(root->pathDepth(), 0);
        EXPECT_EQ(root->detailRoute(), c.route);
        EXPECT_TRUE(screens.isEmpty());
    }

    // A refused unlock leaves the stack as it was.
    model->setSelection(HomeDestination(Kind::notes));
    // Locked only now, because the openings above would otherwise have gone through the unlocker.
    a->setIsLocked(true);
    unlocker.answer = false;
    root->open(a);
    ASSERT_TRUE(waitUntil([&] { return unlocker.calls == 1; }));
    // Waiting for the unlocker's call is not enough: the refusal still has to be worked through,
    // so pending events run before the stack is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(root->pathDepth(), 0);
}

// The notice goes through the app-wide instance, and the selection is checked right after posting,
// so it has to be handled synchronously. The second post finds the trash already selected and must
// add no screen view.
TEST_F(RootViewModelTest, TheOpenTrashNoticeSelectsTheTrashOnce) {
    appear();
    screens.clear();
    AppNotices::instance().post(AppNotices::OpenTrashRequested);
    EXPECT_EQ(model->selectionKind(), Kind::trash);
    AppNotices::instance().post(AppNotices::OpenTrashRequested);
    EXPECT_EQ(screens, QList<Screen>{screen("Trash")});
}

// Types a search in several destinations and checks the list, the rows model and the empty state.
// The cases run on one model, so each has to replace the search text of the one before.
TEST_F(RootViewModelTest, SearchTextAndScopeReachTheHomeQuery) {
    savedNote("Alpha plan", 1);
    savedNote("Beta notes", 2);
    appear();
    const struct {
        const char *name;
        HomeDestination destination;
        QString text;
        QStringList titles;
        QString route;
        QString emptyTitle;
    } cases[] = {
        {"home with text lists results", Kind::home, "alpha", {"Alpha plan"}, "noteList", ""},
        {"no results", Kind::notes, "zzz", {}, "noteList", "No matching notes"},
        {"cleared", Kind::notes, "", {"Beta notes", "Alpha plan"}, "noteList", ""},
        {"trash is its own scope", Kind::trash, "alpha", {}, "noteList", "No matching notes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model->setSelection(c.destination);
        model->setSearchText(c.text);
        // The search waits for typing to pause; moving the manual clock by exactly that delay lets
        // it run without real waiting.
        clock.advance(HomeViewModel::searchDebounce);
        ASSERT_TRUE(waitUntil([&] { return titles(model->notes()) == c.titles; }));
        EXPECT_EQ(model->libraryQuery().search, c.text);
        EXPECT_EQ(root->detailRoute(), c.route);
        // The rows model has to follow the home model's notes, not keep the previous result.
        EXPECT_EQ(root->noteRows()->count(), c.titles.size());
        // An empty title in the case means the list has rows or the title is not of interest, so
        // it is not checked.
        if (!c.emptyTitle.isEmpty()) {
            EXPECT_EQ(root->emptyTitle(), c.emptyTitle);
            EXPECT_EQ(root->emptySymbol(), "magnifyingglass");
        }
    }
}

TEST_F(RootViewModelTest, TheListEndLoadsTheNextPage) {
    // One note more than a page, so the second page holds exactly one note and the third request
    // finds nothing.
    for (int i = 0; i < HomeViewModel::pageSize + 1; ++i) {
        note(QStringLiteral("Note %1").arg(i), i);
    }
    // Saved once after the loop, where savedNote() would save for every note.
    store->save();
    appear();
    model->setSelection(HomeDestination(Kind::notes));
    ASSERT_EQ(root->noteRows()->count(), HomeViewModel::pageSize);
    root->listEndReached();
    // The next page comes from the library, so it is there at once and needs no wait.
    EXPECT_EQ(root->noteRows()->count(), HomeViewModel::pageSize + 1);
    root->listEndReached(); // nothing more to load
    EXPECT_EQ(root->noteRows()->count(), HomeViewModel::pageSize + 1);
}

// Checks that the sidebar is rebuilt from the library after a reload and after a local save, and
// that the Ask AI row depends on the switch.
TEST_F(RootViewModelTest, SidebarRowsAndTheTasksBadgeFollowSavedChanges) {
    appear();
    EXPECT_EQ(sidebarTitles().first(), "Home");
    EXPECT_TRUE(sidebarTitles().contains("Work")); // the refreshed tag
    // 0 means that the row is there without a count; a missing row would give -1.
    EXPECT_EQ(badgeOf(Kind::tasks), 0);

    // A task due today and one overdue are saved: the badge counts both.
    Note *owner = savedNote("Owner", 1);
    NoteTask *today = task(owner, "Call", 1);
    // Times are taken from the manual clock, so due and overdue do not depend on when the test
    // runs.
    today->setReminderTime(clock.now().addSecs(3600));
    NoteTask *overdue = task(owner, "Send", 2);
    overdue->setReminderTime(clock.now().addDays(-1));
    NoteTask *later = task(owner, "Plan", 3);
    // Two days ahead is neither today nor overdue, so this task must not be counted: three tasks,
    // badge 2.
    later->setReminderTime(clock.now().addDays(2));
    store->save();
    // The tasks were saved straight to the store, so the home model is told to read them again.
    model->reloadFromLibrary();
    EXPECT_EQ(badgeOf(Kind::tasks), 2);

    overdue->setIsCompleted(true);
    // Saving through the model updates the badge without a reload: completing the overdue task
    // leaves the one due today.
    model->saveLocalChanges();
    EXPECT_EQ(badgeOf(Kind::tasks), 1);

    // The Ask AI row follows the remote switch, in any letter case.
    for (const auto &[value, shown] : {std::pair<std::optional<QString>, bool>{std::nullopt, true},
                                       {QString("FaLsE"), false},
                                       {QString("0"), true}}) {
        // The fixture's lambda reads this member at each call, and rebuilding makes the sidebar
        // ask again. With no value or "0" the row stays; "false" in any case hides it.
        askAISwitch = value;
        root->sidebar()->rebuild();
        EXPECT_EQ(badgeOf(Kind::askAI) >= 0, shown);
    }
}

// Takes the footer through up to date, waiting for the server and offline, with its text and
// symbol in each.
TEST_F(RootViewModelTest, SidebarFooterTellsTheSyncState) {
    appear();
    SidebarModel &sidebar = *root->sidebar();
    EXPECT_EQ(sidebar.syncText(), "Notes up to date");
    EXPECT_EQ(sidebar.syncSymbol(), "checkmark.icloud");
    EXPECT_EQ(sidebar.avatarInitial(), "A");
    EXPECT_EQ(sidebar.accountName(), "Ada");

    // A request waiting out a busy service keeps the footer from saying all is sent.
    QSignalSpy footer(&sidebar, &SidebarModel::footerChanged);
    // The status is shared by the whole process, so every begin needs its end, or later tests
    // would start with the footer still waiting.
    ServiceRetryStatus::shared().beginSlowRequest();
    EXPECT_EQ(footer.count(), 1);
    EXPECT_EQ(sidebar.syncText(), "Waiting for the server…");
    EXPECT_EQ(sidebar.syncSymbol(), "icloud");
    ServiceRetryStatus::shared().endSlowRequest();
    EXPECT_EQ(sidebar.syncText(), "Notes up to date");

    connectivity.setOnline(false);
    EXPECT_EQ(sidebar.syncText(), "Offline · saved on this computer");
    EXPECT_EQ(sidebar.syncSymbol(), "wifi.slash");
    EXPECT_TRUE(sidebar.syncAccent());
    // Offline is a standing state and not work in progress, so the symbol must not spin.
    EXPECT_FALSE(sidebar.syncSpinning());
}

// Goes through the root's reactions to outside events in turn: errors, the network, the window
// losing focus and an expired session.
TEST_F(RootViewModelTest, BannersSessionHandOffAndWindowActivity) {
    appear();
    EXPECT_EQ(root->banner(), "");
    // Passing true brings this error to the banner; the calls with false further down show up as
    // an action error.
    model->messageForError(std::make_exception_ptr(APIError(APIError::Kind::serverError)), true);
    EXPECT_EQ(root->banner(), "syncError");
    connectivity.setOnline(false);
    EXPECT_EQ(root->banner(), "offline"); // offline wins over the sync error

    // Coming back online refreshes.
    const qsizetype before = server.requests("GET", "/api/v1/notes").size();
    connectivity.setOnline(true);
    // Counts requests against the number before going online, because appear() has already made
    // some.
    ASSERT_TRUE(waitUntil([&] { return server.requests("GET", "/api/v1/notes").size() > before; }));
    // Waits out the refresh, so the steps on locked notes do not run in the middle of it.
    ASSERT_TRUE(waitUntil([&] { return !model->isRefreshing(); }));

    // The window leaving the active state locks the unlocked note again, but
    // not for a dialog of the app's own (opened as the export, attachment,
    // import and print dialogs are).
    Note *locked = savedNote("Locked", 3);
    locked->setIsLocked(true);
    store->save();
    // Opening the locked note passes the unlocker and leaves its id as the unlocked one, which the
    // steps below watch.
    EXPECT_TRUE(finish(model->openNote(locked)));
    EXPECT_TRUE(model->unlockedNoteID().has_value());
    {
        QDialog dialog;
        // open() returns at once, unlike exec(), so the test can go on while the dialog is
        // visible.
        dialog.open();
        root->windowActiveChanged(false);
        EXPECT_EQ(model->unlockedNoteID(), locked->id()) << "the app's own dialog keeps the note open";
        dialog.reject();
        // The window becomes active again as it would after a real dialog, and the note must still
        // be unlocked.
        root->windowActiveChanged(true);
        EXPECT_EQ(model->unlockedNoteID(), locked->id());
    }
    // The same call as before, now with no dialog open, so the note is locked again.
    root->windowActiveChanged(false);
    EXPECT_FALSE(model->unlockedNoteID().has_value());

    // An expired session is handed to the app model once, and Record turns off.
    EXPECT_TRUE(root->recordEnabled());
    model->messageForError(std::make_exception_ptr(APIError(APIError::Kind::unauthorized)), false);
    // Several requests can fail on one expired session, so the second error must not hand it over
    // again.
    model->messageForError(std::make_exception_ptr(APIError(APIError::Kind::unauthorized)), false);
    EXPECT_EQ(expiredHandOffs, 1);
    EXPECT_FALSE(root->recordEnabled());
    EXPECT_TRUE(root->actionErrorVisible());
    root->dismissActionError();
    EXPECT_FALSE(root->actionErrorVisible());
}

// A route without a registered screen shows an empty state with its name. Registering one takes
// effect at once for the route shown, with no new selection.
TEST_F(RootViewModelTest, RoutesShowTheirRegisteredScreenOrAnEmptyStateNamingThem) {
    appear();
    model->setSelection(HomeDestination(Kind::dictations));
    EXPECT_EQ(root->detailRoute(), "dictations");
    // An empty component is how the root reports that no screen is registered.
    EXPECT_TRUE(root->detailComponent().isEmpty());
    EXPECT_EQ(root->detailRouteName(), "Dictation history");
    EXPECT_TRUE(root->showsRouteEmptyState());

    const QUrl screenUrl(QStringLiteral("qrc:/Some/Dictations.qml"));
    routes.add(QStringLiteral("dictations"), screenUrl);
    EXPECT_EQ(root->detailComponent(), screenUrl);
    EXPECT_FALSE(root->showsRouteEmptyState());
    model->setSelection(HomeDestination(Kind::notes));
    EXPECT_FALSE(root->showsRouteEmptyState()); // the plain list stands in for the note list

    // Sheets: the Record sheet records its screen and names itself until it exists.
    screens.clear();
    root->record();
    EXPECT_EQ(root->sheet(), "capture");
    EXPECT_EQ(root->sheetName(), "Record");
    EXPECT_EQ(screens, QList<Screen>{screen("RecordVoiceNote")});
    root->closeSheet();
    EXPECT_EQ(root->sheet(), "");
    // A sheet that finishes closing after the next one opened ends nothing.
    root->record();
    root->closeSheet();
    root->newNote();
    // endSheet() names the sheet it ends. "capture" no longer matches the open "noteEditor", so
    // the call changes nothing.
    root->endSheet(QStringLiteral("capture"));
    EXPECT_EQ(root->sheet(), "noteEditor");
    root->endSheet(QStringLiteral("noteEditor"));
    EXPECT_EQ(root->sheet(), "");

    screens.clear();
    root->newNote();
    EXPECT_EQ(root->sheet(), "noteEditor");
    EXPECT_TRUE(screens.isEmpty()) << "the editor sheet records its own screen as it shows";
}

// Both alerts hold their request until it is confirmed. Three notes are put in the trash first,
// then the count tells what was really deleted: 3 after a cancel, 2 after one delete, 0 after
// emptying.
TEST_F(RootViewModelTest, DeleteAndEmptyTrashAlertsRunOnlyOnConfirm) {
    Note *kept = savedNote("Kept", 1);
    Note *gone = savedNote("Gone", 2);
    Note *alsoGone = savedNote("Also gone", 3);
    appear();
    for (Note *n : {kept, gone, alsoGone}) {
        root->deleteFromList(n); // outside the trash, Delete moves the note there
        // Waits for each note in turn, so the next move does not start while the model is busy.
        // The trash mark is optional, and an unset one counts as not trashed.
        ASSERT_TRUE(waitUntil([&] { return n->isTrashed().value_or(false) && model->isIdle(); }));
    }
    model->setSelection(HomeDestination(Kind::trash));
    ASSERT_EQ(model->notes().size(), 3);

    root->askPermanentDelete(kept);
    EXPECT_TRUE(root->permanentDeleteVisible());
    root->cancelPermanentDelete();
    EXPECT_FALSE(root->permanentDeleteVisible());
    // Cancelling dropped the held note, so a confirmation that still arrives has nothing to act
    // on.
    root->confirmPermanentDelete(); // nothing held: nothing deleted
    // Waits until the model is idle before counting, so a deletion wrongly started would have had
    // time to show.
    ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
    EXPECT_EQ(model->notes().size(), 3);

    root->deleteFromList(gone); // in the trash, Delete asks first
    EXPECT_TRUE(root->permanentDeleteVisible());
    root->confirmPermanentDelete();
    EXPECT_FALSE(root->permanentDeleteVisible()); // cleared at once
    // The alert closes before the deletion is done, so the count has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->notes().size() == 2; }));

    root->askEmptyTrash();
    EXPECT_TRUE(root->emptyTrashVisible());
    root->cancelEmptyTrash();
    // Cancelling leaves the two remaining notes alone; the alert is asked for again before it is
    // confirmed.
    EXPECT_EQ(model->notes().size(), 2);
    root->askEmptyTrash();
    root->confirmEmptyTrash();
    EXPECT_FALSE(root->emptyTrashVisible());
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->notes().isEmpty(); }));
}

// ---- the trash undo toast ---------------------------------------------------------------

class TrashToastTest : public RootViewModelTest {
protected:
    // The notes are saved before the window appears, so the first load already lists them.
    void SetUp() override {
        first = savedNote("First", 1);
        second = savedNote("Second", 2);
        appear();
        model->setSelection(HomeDestination(Kind::notes));
    }
    // Goes through the root, which closes the note's screen and remembers which note to reopen
    // after an undo.
    void trashFromItsScreen(Note *n) {
        openAndWait(n);
        run(root->trashFromDetail(n));
    }
    // Goes straight to the home model, as no note screen is open; an undo then has nothing to
    // reopen.
    void trashFromList(Note *n) { run(model->moveToTrash(n)); }
    void advance(std::chrono::milliseconds by) {
        // Moving the manual clock makes the timers due; running the events lets whatever waits on
        // them continue before the next check.
        clock.advance(by);
        QCoreApplication::processEvents();
    }
    Note *first = nullptr;
    Note *second = nullptr;
};

// Covers the whole undo from the note screen: the screen closes, the toast shows, and the undo
// restores the note and opens it again.
TEST_F(TrashToastTest, TrashingFromTheNoteScreenClosesItAndUndoWithinTheTimeReopensIt) {
    trashFromItsScreen(first);
    EXPECT_TRUE(first->isTrashed().value_or(false));
    EXPECT_EQ(root->pathDepth(), 0);
    EXPECT_TRUE(root->toastVisible());
    EXPECT_EQ(root->reopenAfterUndoID(), first->id());

    // 5.9 of the 6 seconds, so the offer still stands with 100 ms left.
    advance(std::chrono::milliseconds(5900));
    ASSERT_TRUE(root->toastVisible());
    run(root->undoTrash());
    EXPECT_FALSE(first->isTrashed().value_or(false));
    EXPECT_FALSE(root->toastVisible());
    EXPECT_EQ(root->currentNote(), first);

    // The cancelled timer never dismisses afterwards.
    root->back();
    trashFromList(second);
    // Had the first timer gone on, its last 100 ms would end within these five seconds and take
    // down the second note's toast. The second note's own time has one second left.
    advance(std::chrono::seconds(5));
    EXPECT_TRUE(root->toastVisible());
}

// Checks the exact end of the offer: the toast is still there one millisecond before the delay is
// over and gone when it is reached.
TEST_F(TrashToastTest, AfterSixSecondsTheOfferEndsAndUndoRestoresNothing) {
    trashFromList(first);
    ASSERT_TRUE(root->toastVisible());
    advance(TrashUndoTimer::firstDelay - std::chrono::milliseconds(1));
    EXPECT_TRUE(root->toastVisible());
    advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(root->toastVisible());
    // Dismissing the toast also forgets the trashed note, which is why the undo below restores
    // nothing.
    EXPECT_EQ(model->recentlyTrashed(), nullptr);
    run(root->undoTrash());
    EXPECT_TRUE(first->isTrashed().value_or(false));
    EXPECT_EQ(root->pathDepth(), 0);
}

TEST_F(TrashToastTest, HoveringHoldsTheToastUntilThePointerLeaves) {
    trashFromList(first);
    root->setToastHovering(true);
    // Well past the six seconds, so the hovering is all that keeps the toast up.
    advance(std::chrono::seconds(10));
    EXPECT_TRUE(root->toastVisible());
    root->setToastHovering(false);
    // The toast does not go the moment the pointer leaves but at the next poll, so one poll
    // interval is enough.
    advance(TrashUndoTimer::hoverPoll);
    EXPECT_FALSE(root->toastVisible());
}

// A second note takes over the toast with its full time, and signals meant for the first must not
// end it.
TEST_F(TrashToastTest, ASecondTrashRestartsTheTimeAndUndoFromTheListOpensNothing) {
    trashFromList(first);
    advance(std::chrono::seconds(4));
    trashFromList(second);
    EXPECT_EQ(root->toastNoteID(), second->id().toString(QUuid::WithoutBraces));
    advance(std::chrono::seconds(4)); // 8 s after the first, 4 after the second
    EXPECT_TRUE(root->toastVisible());
    // The dismissal carries a note id; since it is not the one on offer now, the second note stays
    // undoable.
    root->dismissUndo(first->id()); // a late dismissal of the older toast
    EXPECT_EQ(model->recentlyTrashed(), second);
    run(root->undoTrash());
    EXPECT_FALSE(second->isTrashed().value_or(false));
    EXPECT_EQ(root->pathDepth(), 0); // trashed from the list: no screen reopens
}

// Opening a note ends the offer, and going back afterwards does not revive it. The second half
// trashes a note whose deletion the server refuses.
TEST_F(TrashToastTest, OpeningANoteWithdrawsTheOfferAndClosingOneKeepsIt) {
    trashFromList(first);
    ASSERT_TRUE(root->toastVisible());
    openAndWait(second);
    EXPECT_EQ(model->recentlyTrashed(), nullptr);
    root->back();
    EXPECT_FALSE(root->toastVisible());

    // A failed trash from the screen keeps it open and records nothing.
    Note *third = savedNote("Third", 3);
    // With a server id the trashing has to go through the server, so the 500 answer below makes it
    // fail.
    third->setServerNoteId(QStringLiteral("77"));
    store->save();
    server.route("DELETE", "/api/v1/notes", ScriptedResponse::json(500, "{}"));
    openAndWait(third);
    run(root->trashFromDetail(third));
    EXPECT_EQ(root->currentNote(), third);
    // An id kept here would let a later undo reopen a note that was never trashed.
    EXPECT_FALSE(root->reopenAfterUndoID().has_value());
}

// Checks the preview text on its own: trimming, the cut at 500 characters and what counts as one
// character.
TEST(NotePreviewTest, TrimsBothEndsAndCutsAtFiveHundredCharacters) {
    // 499 letters and a space make exactly 500 characters. With "tail" behind it the cut falls
    // after the space, which is then removed, leaving 499 letters and the ellipsis.
    const QString five = QString(499, 'a') + ' ';
    const struct {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"empty", "", ""},
        {"blank", " \n\t\u2028 ", ""},
        {"inner breaks kept", "  one\n\ntwo  ", "one\n\ntwo"},
        {"exactly 500", QString(500, 'b'), QString(500, 'b')},
        {"501 cut", QString(501, 'c'), QString(500, 'c') + QChar(0x2026)},
        {"no space before the ellipsis", five + "tail", QString(499, 'a') + QChar(0x2026)},
        {"graphemes count once", QString(500, 'd') + "e\u0301", QString(500, 'd') + QChar(0x2026)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NoteRowsModel::previewSnippet(c.text), c.expected);
    }
}

TEST(NoteRouteTest, RoutesCompareByNoteAndInspector) {
    Note note;
    note.setId(QUuid::createUuid());
    // A different object with the same id, so equality has to come from the id and not from the
    // pointer.
    Note copy;
    copy.setId(note.id());
    EXPECT_EQ(NoteRoute::to(&note), NoteRoute::to(&copy));
    // The same note with another inspector is another route.
    EXPECT_FALSE(NoteRoute::to(&note) == NoteRoute::to(&note, NoteInspector::crafts));
    EXPECT_EQ(inspectorFromRawValue("askAI"), NoteInspector::askAI);
    // The match is case-sensitive, and an unknown value gives no inspector instead of a default
    // one.
    EXPECT_EQ(inspectorFromRawValue("Crafts"), std::nullopt);
}

} // namespace
