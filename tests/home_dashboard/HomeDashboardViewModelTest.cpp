// The dashboard's and the welcome page's view models over the real root and
// home models: greeting by the hour, which sections show for a library,
// what each row says, the hand-offs to Ask AI and the capture sheets.

#include "DashboardFixture.h"

#include "backend/APIError.h"
#include "home/HomeDashboard.h"
#include "home/UploadProgressTracker.h"
#include "home_dashboard/HomeDashboardViewModel.h"
#include "home_dashboard/HomeWelcomeViewModel.h"
#include "home_dashboard/SetupChecklist.h"
#include "note/MemoryMediaPlayback.h"
#include "services/L10n.h"

#include <QScopeGuard>
#include <QSignalSpy>

namespace {

using Kind = HomeDestination::Kind;

// Puts the dashboard on top of the fixture's root. The dashboard is a member of this class, so it
// is destroyed before the root and the fakes held by the base class.
class DashboardModelTest : public DashboardFixture {
protected:
    DashboardModelTest() {
        appear();
        dashboard.setRoot(root.get());
    }
    // Collects one role over all the rows as strings, so a whole list can be compared at once. Day
    // headings are rows too and take part: they give their heading as the title and mostly an
    // empty string for the other roles. Booleans come out as "true" or "false".
    QStringList column(DashboardRows *rows, const char *role) const {
        QStringList values;
        for (int i = 0; i < rows->count(); ++i) {
            values << rows->value(i, QString::fromLatin1(role)).toString();
        }
        return values;
    }

    HomeDashboardViewModel dashboard;
};

TEST_F(DashboardModelTest, GreetsByTheHourAndNoticesANewHourWithoutAChange) {
    // Both ends of each part of the day are covered: morning runs to 11:59, afternoon from 12:00
    // to 17:59, and evening from 18:00 until midnight.
    const struct {
        int hour;
        const char *greeting;
    } cases[] = {{0, "Good morning"},    {11, "Good morning"},  {12, "Good afternoon"},
                 {17, "Good afternoon"}, {18, "Good evening"}, {23, "Good evening"}};
    // The profile of the fixture names Ada Lovelace.
    ASSERT_EQ(model->firstName(), "Ada");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hour);
        // Only the clock moves here, not the ticker, so greeting() has to work out its text from
        // the current time when it is called.
        setTime(c.hour, 30);
        EXPECT_EQ(dashboard.greeting(), QString::fromLatin1(c.greeting) + QStringLiteral(", Ada"));
    }

    // Nothing in the library changes: the turn of the hour alone updates it.
    setTime(11, 59);
    // Time of day and timer are two separate clocks: `clock` says what time it is, `ticks` drives
    // the dashboard's ticker. This tick lets the dashboard take in 11:59 before the spy is
    // attached, so what the spy counts comes from the step to 12:00.
    ticks.advance(std::chrono::minutes(1));
    QSignalSpy changed(&dashboard, &HomeDashboardViewModel::changed);
    setTime(12, 0);
    ticks.advance(std::chrono::minutes(1));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(dashboard.greeting(), "Good afternoon, Ada");
    EXPECT_EQ(dashboard.dateText(), "Thursday, January 1");
}

TEST_F(DashboardModelTest, RecentDaysRegroupAtMidnightWithoutARestart) {
    setTime(23, 30);
    // A quarter of an hour before 23:30 is 23:15 on 1 January, so the note moves to yesterday 45
    // minutes later, while "Last week" stays in its group.
    recentNote(QStringLiteral("Late call"), 0.25);
    recentNote(QStringLiteral("Last week"), 24 * 7);
    reload();
    EXPECT_EQ(column(dashboard.recentRows(), "title"), QStringList({"TODAY", "Late call", "EARLIER", "Last week"}));

    // setTime() can only set times on 1 January, so the new day is set on the clock directly.
    // There is no reload() after it: the tick alone must regroup the rows.
    clock.setNow(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 30), Qt::UTC));
    ticks.advance(std::chrono::minutes(1));
    EXPECT_EQ(column(dashboard.recentRows(), "title"),
              QStringList({"YESTERDAY", "Late call", "EARLIER", "Last week"}));
    EXPECT_EQ(dashboard.dateText(), "Friday, January 2");
}

TEST_F(DashboardModelTest, SectionsFollowTheLibrary) {
    struct Case {
        const char *name;
        // Fills the empty library for the case. It runs inside the loop, after clearLibrary(), so
        // the notes of one case are gone before the next begins.
        std::function<void()> fill;
        bool recent, starred, due;
        const char *route;
    };
    // A due section needs an open task within the window: 3 hours ahead and 26 hours late both
    // count, while a completed one and one 30 days off do not. The route is "welcome" only for the
    // case without notes.
    const Case cases[] = {
        {"new account", [] {}, false, false, false, "welcome"},
        {"notes without tasks",
         [&] {
             recentNote(QStringLiteral("Planning"), 1);
             recentNote(QStringLiteral("Retro"), 30);
         },
         true, false, false, "homeDashboard"},
        {"tasks due today and overdue",
         [&] {
             Note *n = recentNote(QStringLiteral("Launch"), 2);
             dueTask(n, QStringLiteral("Send the deck"), 3);
             dueTask(n, QStringLiteral("Call the printer"), -26);
         },
         true, false, true, "homeDashboard"},
        {"starred notes",
         [&] { recentNote(QStringLiteral("Keeper"), 5)->setIsPinned(true); },
         true, true, false, "homeDashboard"},
        {"a completed task and one beyond the week",
         [&] {
             Note *n = recentNote(QStringLiteral("Later"), 2);
             dueTask(n, QStringLiteral("Done already"), 1)->setIsCompleted(true);
             dueTask(n, QStringLiteral("Next month"), 24 * 30);
         },
         true, false, false, "homeDashboard"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        c.fill();
        // The fill functions change the store's objects directly; saving and reloading is what
        // brings them to the home model, and it must come before the sections are read.
        reload();
        EXPECT_EQ(dashboard.showsRecent(), c.recent);
        EXPECT_EQ(dashboard.showsStarred(), c.starred);
        EXPECT_EQ(dashboard.showsDueSoon(), c.due);
        // The area is shared by the starred cards and the due tasks, so either of them is enough
        // to show it.
        EXPECT_EQ(dashboard.showsStarredArea(), c.starred || c.due);
        EXPECT_EQ(root->detailRoute(), c.route);
    }
    // The last filled case with due tasks: overdue first, in orange words.
    clearLibrary();
    Note *n = recentNote(QStringLiteral("Launch"), 2);
    // The tasks are added out of order, so the lists below prove the sorting by reminder.
    dueTask(n, QStringLiteral("Tomorrow's"), 24);
    // Hours are the unit of dueTask(), so -1.0 / 60 is one minute ago.
    dueTask(n, QStringLiteral("A minute late"), -1.0 / 60);
    // To read "Today", three hours from now must still be on the same day, so the fixture's clock
    // has to stand before 21:00 here.
    dueTask(n, QStringLiteral("Tonight"), 3);
    reload();
    EXPECT_EQ(column(dashboard.dueRows(), "title"), QStringList({"A minute late", "Tonight", "Tomorrow's"}));
    EXPECT_EQ(column(dashboard.dueRows(), "dueText"), QStringList({"Overdue", "Today", "Tomorrow"}));
    EXPECT_EQ(column(dashboard.dueRows(), "overdue"), QStringList({"true", "false", "false"}));
    EXPECT_EQ(column(dashboard.dueRows(), "completeName").first(), "Complete A minute late");
}

TEST_F(DashboardModelTest, ALockedNoteHidesItsWordsUntilUnlocked) {
    Note *secret = recentNote(QStringLiteral("Salary review"), 1);
    secret->setText(QStringLiteral("Numbers nobody should see"));
    // Pinning the note and giving it a task puts its words in all three lists, recent, starred and
    // due, so that each one's masking can be checked.
    secret->setIsPinned(true);
    secret->setServerNoteId(QStringLiteral("7"));
    dueTask(secret, QStringLiteral("Tell Sam the new figure"), 2);
    reload();
    // An assertion, because the lines after it read row 0.
    ASSERT_EQ(dashboard.dueRows()->count(), 1);
    EXPECT_EQ(dashboard.dueRows()->value(0, QStringLiteral("title")).toString(), "Tell Sam the new figure");

    // The note is locked while its task is listed (the library drops it only
    // on its next reload): every row masks it at once.
    secret->setIsLocked(true);
    const QString placeholder = L10n::text(QStringLiteral("noteDetails.locked.title"));
    // The due row is awaited first because the masking need not have arrived when setIsLocked()
    // returns. The checks after it read the lists without waiting.
    ASSERT_TRUE(waitUntil([&] {
        return dashboard.dueRows()->value(0, QStringLiteral("title")).toString() == placeholder;
    }));
    // The name of the complete button contains the task's title, so it has to be masked as well or
    // it would give the words away.
    EXPECT_FALSE(dashboard.dueRows()->value(0, QStringLiteral("completeName")).toString().contains("Sam"));
    // Row 0 is the day's heading, so the note itself is row 1.
    EXPECT_EQ(dashboard.recentRows()->value(1, QStringLiteral("title")).toString(), placeholder);
    EXPECT_EQ(dashboard.recentRows()->value(1, QStringLiteral("preview")).toString(),
              L10n::text(QStringLiteral("noteDetails.locked.subtitle")));
    EXPECT_EQ(dashboard.recentRows()->value(1, QStringLiteral("symbol")).toString(), "lock");
    EXPECT_EQ(dashboard.starredCards()->value(0, QStringLiteral("title")).toString(), placeholder);
    EXPECT_EQ(dashboard.starredCards()->value(0, QStringLiteral("symbol")).toString(), "lock");
    // Still a task due today for the sidebar's figure.
    EXPECT_EQ(HomeDashboard::dueTodayCount(model->tasks(), clock.now(), QTimeZone::utc()), 1);

    // Unlocked by its owner: its words show until the model forgets the unlock.
    ASSERT_TRUE(finish(model->openNote(secret)));
    // The note's own lock flag is still set. What changed is that the model now remembers this
    // note as the unlocked one, and the rows compare against that.
    EXPECT_EQ(dashboard.starredCards()->value(0, QStringLiteral("title")).toString(), "Salary review");
    EXPECT_EQ(dashboard.recentRows()->value(1, QStringLiteral("title")).toString(), "Salary review");
    EXPECT_TRUE(dashboard.recentRows()->value(1, QStringLiteral("selected")).toBool());
    // Opening the note may bring a reload, which drops tasks of locked notes. Either outcome is
    // accepted, but a task that is still listed must show its words again.
    if (dashboard.dueRows()->count() == 1) {
        EXPECT_EQ(dashboard.dueRows()->value(0, QStringLiteral("title")).toString(), "Tell Sam the new figure");
    }
    // Nothing about the note changes here; forgetting the unlock is enough to mask it, and the
    // rows must follow before this call returns.
    model->clearUnlockedNote();
    EXPECT_EQ(dashboard.starredCards()->value(0, QStringLiteral("title")).toString(), placeholder);
}

TEST_F(DashboardModelTest, RowsSayWhatKindOfNoteTheyHold) {
    // With now at 15:00, the offsets of 2, 3 and 4 hours give 1 PM, noon and 11 AM on the same
    // day, and three days back is 29 December.
    setTime(15, 0);
    Note *text = recentNote(QStringLiteral("Shopping"), 2);
    text->setSummary(QStringLiteral("eggs\nmilk"));
    Note *unknownLength = recentNote(QStringLiteral("Uploaded"), 3);
    // A null string inside the optional still counts as a server address, so the row offers play
    // but has no duration to show.
    unknownLength->setServerAudioUrl(QString());
    Note *short_ = recentNote(QStringLiteral("Quick thought"), 4);
    // Below a minute before rounding, so it reads "60s" and not "1m".
    short_->setAudioLength(59.6);
    short_->setLocalAudioPath(QStringLiteral("/tmp/a.m4a"));
    Note *long_ = recentNote(QStringLiteral("Board meeting"), 24 * 3);
    // This note has neither address nor path; a length above zero is enough to make it audio.
    long_->setAudioLength(3725);
    long_->setIsPinned(true);
    reload();

    const QStringList titles = column(dashboard.recentRows(), "title");
    EXPECT_EQ(titles, QStringList({"TODAY", "Shopping", "Uploaded", "Quick thought", "EARLIER", "Board meeting"}));
    // The empty strings at positions 0 and 4 belong to the headings; the one at position 2 is the
    // recording of unknown length.
    EXPECT_EQ(column(dashboard.recentRows(), "durationText"), QStringList({"", "Text", "", "60s", "", "1h 2m"}));
    EXPECT_EQ(column(dashboard.recentRows(), "symbol"),
              QStringList({"", "doc.text", "play.fill", "play.fill", "", "play.fill"}));
    // The preview comes from the summary, with its line break turned into a blank.
    EXPECT_EQ(column(dashboard.recentRows(), "preview")[1], "eggs milk");
    EXPECT_EQ(column(dashboard.recentRows(), "dateText"),
              QStringList({"", "1:00 PM", "12:00 PM", "11:00 AM", "", "Dec 29"}));
    // No divider above the first row of a day.
    EXPECT_EQ(column(dashboard.recentRows(), "divider"),
              QStringList({"false", "false", "true", "true", "false", "false"}));
    EXPECT_EQ(dashboard.starredCards()->value(0, QStringLiteral("meta")).toString(), "Dec 29 · 1h 2m");
    // The same note has a different symbol on its card than in its recent row: the row's symbol is
    // a play button, the card's only marks the kind.
    EXPECT_EQ(dashboard.starredCards()->value(0, QStringLiteral("symbol")).toString(), "waveform");
}

// The recent row whose recording the window's list player plays shows pause
// (symbol, help and name) while it plays; another row's play button moves it
// there, and the end of the recording shows play again.
TEST_F(DashboardModelTest, TheRowTheListPlayerPlaysShowsPause) {
    setTime(15, 0);
    Note *standup = recentNote(QStringLiteral("Standup"), 2);
    standup->setServerAudioUrl(QStringLiteral("https://files.example/standup.m4a"));
    Note *retro = recentNote(QStringLiteral("Retro"), 3);
    retro->setServerAudioUrl(QStringLiteral("https://files.example/retro.m4a"));
    // The root keeps a pointer to this local factory, which ties their lifetimes together: the
    // root has to go first, hence the reset at the end of the test.
    MemoryMediaPlaybackFactory playback;
    // The playback can only be supplied while a root is built, so a second root replaces the
    // fixture's. The constructor had tied the dashboard to the first one, so appear() and
    // setRoot() are repeated for the new root.
    makeRoot([&](RootDependencies &deps) { deps.playback = &playback; });
    appear();
    dashboard.setRoot(root.get());
    reload();
    ASSERT_EQ(column(dashboard.recentRows(), "title"), QStringList({"TODAY", "Standup", "Retro"}));
    EXPECT_EQ(column(dashboard.recentRows(), "playing"), QStringList({"false", "false", "false"}));

    // Rows report their state as soon as the call returns, so no waiting is needed between a
    // toggle and the checks.
    dashboard.togglePlayback(standup);
    EXPECT_EQ(column(dashboard.recentRows(), "playing"), QStringList({"false", "true", "false"}));
    EXPECT_EQ(column(dashboard.recentRows(), "symbol"), QStringList({"", "pause.fill", "play.fill"}));
    EXPECT_EQ(column(dashboard.recentRows(), "playHelp"), QStringList({"", "Pause audio", "Play audio"}));
    EXPECT_EQ(column(dashboard.recentRows(), "playName"), QStringList({"", "Pause Standup", "Play Retro"}));

    // There is a single list player, so starting Retro also ends Standup's turn; at most one row
    // shows pause.
    dashboard.togglePlayback(retro);
    EXPECT_EQ(column(dashboard.recentRows(), "playing"), QStringList({"false", "false", "true"}));
    // Plays the part of the recording reaching its end by itself, without another toggle from the
    // user.
    playback.last()->finish();
    EXPECT_EQ(column(dashboard.recentRows(), "playing"), QStringList({"false", "false", "false"}));
    EXPECT_EQ(column(dashboard.recentRows(), "symbol"), QStringList({"", "play.fill", "play.fill"}));
    root.reset(); // before the playback it plays from
}

TEST_F(DashboardModelTest, RecentRowsCarryTheUploadLineAndRedrawOnlyTheRowsItChanges) {
    setTime(15, 0);
    // A local recording without a server note id is one that has not been sent, so its row offers
    // a retry. Adding the id, as the "Sent" case does, turns the same note into one with no upload
    // line.
    const auto audio = [](Note &n) { n.setLocalAudioPath(QStringLiteral("/tmp/a.m4a")); };
    const struct {
        const char *title;
        std::function<void(Note &)> adjust;
        std::optional<double> progress; // reported for the note when set
        const char *state;
        // -1 stands for no measurable fraction, as before the first report. It is also expected at
        // 1.0, where the tracker holds 1 but the row shows the finishing text instead of a
        // percentage.
        double fraction;
        const char *text;
        const char *symbol;
        // Expected while offline. It differs from `state` only in the retry rows, which become
        // "waiting"; an upload that is under way keeps its state. "Failed" also shows that the
        // failure flag outweighs a server note id.
        const char *offlineState;
    } cases[] = {
        {"Before the first report", [](Note &n) { n.setIsUploading(true); }, std::nullopt, "uploading", -1,
         "Uploading…", "", "uploading"},
        {"Half way", [](Note &n) { n.setIsUploading(true); }, 0.5, "uploading", 0.5, "Uploading 50%", "",
         "uploading"},
        {"At the end", [](Note &n) { n.setIsUploading(true); }, 1.0, "uploading", -1, "Finishing upload…", "",
         "uploading"},
        {"Never sent", audio, std::nullopt, "retry", -1, "Upload failed — Retry", "arrow.clockwise", "waiting"},
        {"Failed", [](Note &n) { n.setIsUploadFailed(true); n.setServerNoteId(QStringLiteral("7")); }, std::nullopt,
         "retry", -1, "Upload failed — Retry", "arrow.clockwise", "waiting"},
        {"Sent", [&](Note &n) { audio(n); n.setServerNoteId(QStringLiteral("8")); }, std::nullopt, "none", -1, "",
         "", "none"},
        {"Typed", [](Note &) {}, std::nullopt, "none", -1, "", "", "none"},
    };
    // The tracker is shared by the whole process, so whatever is begun here would still be there
    // for later tests unless it is finished.
    UploadProgressTracker &uploads = UploadProgressTracker::shared();
    QList<Note *> made;
    // Each note is an hour older than the one before, so the rows keep the order of the table. The
    // seventh is 7 hours before 15:00, that is 08:00, so all stand under one heading.
    double hoursAgo = 1;
    for (const auto &c : cases) {
        made.append(recentNote(QString::fromUtf8(c.title), hoursAgo++));
    }
    reload();
    // The notes are adjusted after the reload, so the rows have to pick up the changes from the
    // live notes and the tracker.
    for (int i = 0; i < made.size(); ++i) {
        cases[i].adjust(*made[i]);
        if (cases[i].progress) {
            // begin() must come first, as the tracker ignores updates for an id it does not know.
            uploads.begin(made[i]->id());
            uploads.update(made[i]->id(), *cases[i].progress);
        }
    }
    // A guard rather than a call at the end, because a failing ASSERT returns from the test early.
    // It also finishes ids that were not begun, so the table can change without touching it.
    const auto finishUploads = qScopeGuard([&] {
        for (Note *n : made) {
            uploads.finish(n->id());
        }
    });
    // Rows are looked up by title each time, as the heading at row 0 shifts them by one against
    // the table. A title that is not listed gives -1.
    const auto rowOf = [&](const char *title) {
        return int(column(dashboard.recentRows(), "title").indexOf(QString::fromUtf8(title)));
    };
    const auto value = [&](const char *title, const char *role) {
        return dashboard.recentRows()->value(rowOf(title), QString::fromLatin1(role));
    };
    // "Failed" is the last case that changes a row from plain to an upload state that can be told
    // apart, so once it shows, the others are read without waiting.
    ASSERT_TRUE(waitUntil([&] { return value("Failed", "uploadState").toString() == "retry"; }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(value(c.title, "uploadState").toString(), c.state);
        EXPECT_DOUBLE_EQ(value(c.title, "uploadFraction").toDouble(), c.fraction);
        EXPECT_EQ(value(c.title, "uploadText").toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(value(c.title, "uploadSymbol").toString(), c.symbol);
    }
    // A day's title has no upload line.
    EXPECT_EQ(dashboard.recentRows()->value(0, QStringLiteral("uploadState")).toString(), "none");

    // A new fraction redraws its row alone; so does nothing else.
    QCoreApplication::processEvents();
    QSignalSpy redrawn(dashboard.recentRows(), &QAbstractItemModel::dataChanged);
    // Returns the rows redrawn since the last call and clears the spy, so each check sees only its
    // own step. Just the top-left index of a signal is read: one signal spanning several rows
    // would appear as its first row.
    const auto redrawnRows = [&] {
        QList<int> rows;
        for (const QList<QVariant> &signal : std::as_const(redrawn)) {
            rows << signal.at(0).toModelIndex().row();
        }
        redrawn.clear();
        return rows;
    };
    // From 50% to 75% the whole percent changes, so the tracker notifies. A step within the same
    // percent would be dropped and redraw nothing.
    uploads.update(made[1]->id(), 0.75);
    EXPECT_EQ(redrawnRows(), QList<int>{rowOf("Half way")});
    EXPECT_EQ(value("Half way", "uploadText").toString(), "Uploading 75%");
    EXPECT_DOUBLE_EQ(value("Half way", "uploadFraction").toDouble(), 0.75);

    // Offline, the rows that would offer a retry wait instead; back online they offer it again.
    connectivity.setOnline(false);
    // Only these two rows depend on the connection. They are expected as one signal each, from top
    // to bottom, which here is rows 4 and 5.
    EXPECT_EQ(redrawnRows(), QList<int>({rowOf("Never sent"), rowOf("Failed")}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(value(c.title, "uploadState").toString(), c.offlineState);
    }
    EXPECT_EQ(value("Failed", "uploadText").toString(), "Waiting to upload");
    EXPECT_EQ(value("Failed", "uploadSymbol").toString(), "clock");
    connectivity.setOnline(true);
    EXPECT_EQ(redrawnRows(), QList<int>({rowOf("Never sent"), rowOf("Failed")}));
    EXPECT_EQ(value("Never sent", "uploadState").toString(), "retry");
    // If coming back online has started a refresh, it is let run out before the test's objects are
    // destroyed.
    ASSERT_TRUE(waitUntil([&] { return !model->isRefreshing(); }));
}

TEST_F(DashboardModelTest, AskBoxFollowsTheRemoteConfiguration) {
    // The two switches have opposite defaults. The home one must be present and say "true" in any
    // letter case, so a missing value or "1" hides the box. The general one only takes away:
    // "false" in any letter case hides the box, while a missing value leaves the decision to the
    // home switch. Without a configuration the box is hidden.
    const struct {
        std::optional<ConfigList> config;
        bool shown;
    } cases[] = {
        {std::nullopt, false},
        {askBoxConfig(std::nullopt, QStringLiteral("TRUE")), true},
        {askBoxConfig(QStringLiteral("true"), QStringLiteral("true")), true},
        {askBoxConfig(QStringLiteral("FaLsE"), QStringLiteral("true")), false},
        {askBoxConfig(std::nullopt, std::nullopt), false},
        {askBoxConfig(std::nullopt, QStringLiteral("1")), false},
    };
    for (const auto &c : cases) {
        // No signal announces the new value. The environment's config function returns this
        // member, so showsAskBox() has to ask for it on each call.
        config = c.config;
        EXPECT_EQ(dashboard.showsAskBox(), c.shown);
    }
}

TEST_F(DashboardModelTest, ClicksGoToAskAIAndTheLists) {
    recentNote(QStringLiteral("Planning"), 1);
    reload();
    // A suggestion travels in two parts: the selection moves to Ask AI, and the text waits in the
    // model as the pending prompt.
    dashboard.askSuggestion(QStringLiteral("What are my open action items?"));
    EXPECT_EQ(model->selectionKind(), Kind::askAI);
    EXPECT_EQ(model->pendingAskAIPrompt(), "What are my open action items?");

    // The prompt is cleared and the selection moved home, since otherwise the checks on ask()
    // would pass on what the suggestion left behind.
    model->setPendingAskAIPrompt(std::nullopt);
    model->selectDestination(Kind::home);
    dashboard.ask();
    EXPECT_EQ(model->selectionKind(), Kind::askAI);
    EXPECT_EQ(model->pendingAskAIPrompt(), std::nullopt);

    // Pointers to member functions let one loop run the three links, which differ only in the
    // destination they select.
    const struct {
        void (HomeDashboardViewModel::*link)();
        Kind destination;
    } links[] = {{&HomeDashboardViewModel::showAllNotes, Kind::notes},
                 {&HomeDashboardViewModel::showStarred, Kind::pinned},
                 {&HomeDashboardViewModel::showTasks, Kind::tasks}};
    for (const auto &l : links) {
        // Going home first makes each link change the selection itself instead of finding it
        // already there.
        model->selectDestination(Kind::home);
        (dashboard.*l.link)();
        EXPECT_EQ(model->selectionKind(), l.destination);
    }
}

TEST_F(DashboardModelTest, CaptureOpensTheRootsSheetsAndNothingOnceTheSessionEnds) {
    const struct {
        const char *key;
        const char *sheet;
    } cases[] = {{"meeting", "capture"}, {"voiceNote", "capture"}, {"newNote", "noteEditor"},
                 {"importAudio", "audioImport"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Two of the keys open the same "capture" sheet, so without closing it the second check
        // could pass on the sheet left by the first.
        root->closeSheet();
        dashboard.capture(QString::fromLatin1(c.key));
        EXPECT_EQ(root->sheet(), c.sheet);
    }
    root->closeSheet();
    // An unauthorized error passed through the model's error handling is what ends the session;
    // the dashboard has no step of its own and reads the model's state.
    model->messageForError(std::make_exception_ptr(APIError(APIError::Kind::unauthorized)), false);
    ASSERT_TRUE(model->sessionExpired());
    EXPECT_TRUE(dashboard.sessionExpired());
    // With the session ended, both calls must leave things as they are: the sheet closed just
    // before stays closed, and the selection does not move to Ask AI.
    dashboard.capture(QStringLiteral("newNote"));
    dashboard.ask();
    EXPECT_EQ(root->sheet(), "");
    EXPECT_NE(model->selectionKind(), Kind::askAI);
}

TEST_F(DashboardModelTest, FirstFittingLayout) {
    // The widths go from the widest layout to the narrowest, and the first one not above the
    // available width wins. An exact fit counts, so 700 gives index 1, while 650 passes over 700
    // and gives 2. When none fits, as with 200, the last index is returned, so there is a layout
    // to show at any of these widths.
    EXPECT_EQ(HomeDashboardViewModel::firstFitting({900, 700, 600, 300}, 1000), 0);
    EXPECT_EQ(HomeDashboardViewModel::firstFitting({900, 700, 600, 300}, 700), 1);
    EXPECT_EQ(HomeDashboardViewModel::firstFitting({900, 700, 600, 300}, 650), 2);
    EXPECT_EQ(HomeDashboardViewModel::firstFitting({900, 700, 600, 300}, 200), 3);
}

// ---- the welcome page ------------------------------------------------------------

class WelcomeModelTest : public DashboardFixture {
protected:
    // The welcome model is created only after appear(), so it meets a root that is already
    // showing. Being a member of this class, it is destroyed before the base's root and fakes.
    WelcomeModelTest() {
        appear();
        welcome = std::make_unique<HomeWelcomeViewModel>();
        welcome->setRoot(root.get());
    }
    std::unique_ptr<HomeWelcomeViewModel> welcome;
};

TEST_F(WelcomeModelTest, TitleTilesAndColumns) {
    EXPECT_EQ(welcome->title(), "Welcome to Corvane, Ada");
    EXPECT_EQ(welcome->tiles().size(), 4);
    EXPECT_TRUE(welcome->twoColumns()); // before any measurement
    // The limit is 900 and belongs to the two-column side: 899.5 falls to one column. Going from
    // narrow back to 1200 shows that the choice follows each new width.
    for (const auto &[width, two] : {std::pair{900.0, true}, {899.5, false}, {1200.0, true}}) {
        welcome->setWidth(width);
        EXPECT_EQ(welcome->twoColumns(), two) << width;
    }
    EXPECT_EQ(welcome->dictationMessage(), "Hold Right Ctrl and speak. Text goes where you’re typing.");
    // The dictation fake emits its change signal once per call, and the page must pass it on
    // exactly once, so the hint is redrawn for the new key without being asked.
    QSignalSpy changed(welcome.get(), &HomeWelcomeViewModel::changed);
    dictation.setShortcutKey(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(welcome->dictationMessage(), "Hold Right Alt and speak. Text goes where you’re typing.");

    // The fake starts enabled, so finding it off proves that the page writes through to the
    // service and does not just keep the value itself.
    welcome->setDetectionEnabled(false);
    EXPECT_FALSE(detection.enabled());
    welcome->changeDictationShortcut();
    EXPECT_EQ(dictationSettingsOpened, 1);

    const struct {
        const char *key;
        const char *sheet;
    } tiles[] = {{"meeting", "capture"}, {"voiceNote", "capture"}, {"newNote", "noteEditor"},
                 {"importAudio", "audioImport"}};
    for (const auto &t : tiles) {
        root->closeSheet();
        welcome->activateTile(QString::fromLatin1(t.key));
        EXPECT_EQ(root->sheet(), t.sheet) << t.key;
    }
}

TEST_F(WelcomeModelTest, ChecklistShowsEachStateAndAsksOrOpensSettings) {
    using Control = SetupChecklist::Control;
    SetupChecklist &checklist = *welcome->checklist();
    // Reads the rows afresh on each call and turns the integer stored under "control" back into
    // the enum, so the whole checklist compares as one list.
    const auto controls = [&] {
        QList<Control> shown;
        for (const QVariant &row : checklist.rows()) {
            shown << Control(row.toMap().value(QStringLiteral("control")).toInt());
        }
        return shown;
    };
    // Until the permissions have been read, each row shows progress and none counts as allowed.
    EXPECT_EQ(controls(), QList<Control>(4, Control::Progress));
    EXPECT_EQ(checklist.progressText(), "0 of 4 allowed");

    // The answers must be in place before appeared(), which starts the reading of the statuses.
    permissions.statuses = {{Permission::Microphone, PermissionStatus::Authorized},
                            {Permission::SystemAudio, PermissionStatus::NotDetermined},
                            {Permission::Notifications, PermissionStatus::Denied},
                            {Permission::Accessibility, PermissionStatus::Authorized}};
    welcome->appeared();
    // The statuses arrive some time after appeared(). Waiting until no row shows progress means
    // all four are in before they are compared.
    ASSERT_TRUE(waitUntil([&] { return !controls().contains(Control::Progress); }));
    // Authorized shows as allowed, an undecided permission can be asked for, and a denied one
    // leads to the settings. Only the two authorized rows count in the progress text.
    EXPECT_EQ(controls(), QList<Control>({Control::Allowed, Control::Allow, Control::OpenSettings, Control::Allowed}));
    EXPECT_EQ(checklist.progressText(), "2 of 4 allowed");

    // `before` is what the permission manager reports when the request is made, and `granted` is
    // what it reports after the user has been asked. `registrations` is the number of sign-ups for
    // remote notifications that must follow.
    struct Request {
        Permission permission;
        PermissionStatus before;
        std::optional<PermissionStatus> granted; // none: the settings open instead
        int registrations;
    };
    // Only an undecided permission is asked for; denied and already authorized ones open the
    // settings. Remote notifications are registered solely when the notification request ends in a
    // grant: a refusal gives 0, and so does a grant for system audio.
    const Request requests[] = {
        {Permission::SystemAudio, PermissionStatus::NotDetermined, PermissionStatus::Authorized, 0},
        {Permission::Notifications, PermissionStatus::Denied, std::nullopt, 0},
        {Permission::Notifications, PermissionStatus::NotDetermined, PermissionStatus::Denied, 0},
        {Permission::Notifications, PermissionStatus::NotDetermined, PermissionStatus::Authorized, 1},
        {Permission::Microphone, PermissionStatus::Authorized, std::nullopt, 0},
    };
    for (const Request &r : requests) {
        SCOPED_TRACE(permissionRawValue(r.permission).toStdString());
        permissions.requested.clear();
        permissions.openedSettings.clear();
        remoteRegistrations = 0;
        // The status is changed behind the checklist's back, with no new appeared(). In the third
        // request the row still shows denied while the manager says undecided, and the expected
        // prompt shows that request() goes by the manager's current answer and not by the row.
        permissions.statuses.insert(r.permission, r.before);
        // Cleared for each request, so an answer prepared for an earlier one cannot leak into a
        // case that expects the settings to open.
        permissions.afterRequest.clear();
        if (r.granted) {
            permissions.afterRequest.insert(r.permission, *r.granted);
        }
        // Taken before the call because the requests build on each other: what a row shows depends
        // on the earlier ones.
        const std::optional<PermissionStatus> shownBefore = checklist.status(r.permission);
        runSync(checklist.request(r.permission));
        if (r.granted) {
            EXPECT_EQ(permissions.requested, QList<Permission>({r.permission}));
            EXPECT_EQ(checklist.status(r.permission), r.granted);
        } else {
            EXPECT_EQ(permissions.openedSettings, QList<Permission>({r.permission}));
            EXPECT_TRUE(permissions.requested.isEmpty());
            // Opening the settings decides nothing yet, so the row keeps the status it had.
            EXPECT_EQ(checklist.status(r.permission), shownBefore);
        }
        EXPECT_EQ(remoteRegistrations, r.registrations);
    }
}

} // namespace
