// The view models of the note tools over the real tools and home models and
// the local test server: the floating player over an in-memory media player,
// what a regeneration or generation came to as the views show it, and the
// publish options of the share popover round-tripping through the server.
#include "NoteToolsUiFixture.h"

#include "note/CraftSheetModel.h"
#include "note/CraftsSidePaneModel.h"
#include "note/FloatingPlayerModel.h"
#include "note/MemoryMediaPlayback.h"
#include "note/NoteAudioPlayer.h"
#include "note/SharePopoverModel.h"
#include "services/L10n.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <limits>

// The steps build on each other: the same bar and player go from unloaded to a note of 120 s and
// then to a note without a length.
TEST(FloatingPlayerModel, SkipsClampScrubbingNeedsALengthAndCollapsingIsShared) {
    QTemporaryDir documents;
    MemoryMediaPlaybackFactory factory;
    NoteAudioPlayer player(factory, documents.path());
    Note note;
    note.setId(QUuid::createUuid());
    note.setServerAudioUrl(QStringLiteral("https://media.example/a.m4a"));
    note.setAudioLength(120);
    MemoryDefaults defaults;
    FloatingPlayerModel bar;
    bar.setDefaults(&defaults);
    bar.setPlayer(&player);
    bar.setNoteLength(note.audioLength());

    // Nothing loaded: play and scrub are off, the skips only move the shown position.
    EXPECT_FALSE(bar.canPlay());
    EXPECT_FALSE(bar.canScrub());
    EXPECT_EQ(bar.durationText(), QStringLiteral("2:00")) << "the note's length until the media has one";

    player.load(&note);
    ASSERT_TRUE(bar.canPlay());
    // Each step seeks to `from`, acts, and compares the player's own time. Forward from 110 would
    // reach 125 and is cut to 120, while from 30 it reaches 45. Position 50 of a width of 200 is
    // 0.25, and 0.25 of 120 s is 30; position 260 would be 1.3 and ends at 120.
    const struct {
        const char *name;
        double from;
        std::function<void()> act;
        double to;
    } steps[] = {
        {"back at 0:10 goes to 0", 10, [&] { bar.skipBack(); }, 0},
        {"forward within 15 s of the end goes to the end", 110, [&] { bar.skipForward(); }, 120},
        {"forward", 30, [&] { bar.skipForward(); }, 45},
        {"a click at a quarter", 0, [&] { bar.seekToFraction(bar.fractionAt(50, 200)); }, 30},
        {"a drag past the end", 0, [&] { bar.seekToFraction(bar.fractionAt(260, 200)); }, 120},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Every step sets its own start, so no step depends on where the one before it ended.
        player.seek(step.from);
        step.act();
        EXPECT_EQ(player.currentTime(), step.to);
    }
    // Half of the width is half of 120 s, so the text reads one minute.
    EXPECT_EQ(bar.timeTextAt(100, 200), QStringLiteral("1:00"));

    // A non-finite length from the media keeps the usable one.
    factory.last()->report(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bar.currentTimeText(), QStringLiteral("0:00"));
    EXPECT_EQ(bar.duration(), 120);

    // Speed while paused changes only the chip; while playing, the live rate.
    bar.setSpeed(1.5);
    EXPECT_EQ(bar.rateText(), QStringLiteral("1.5×"));
    EXPECT_FALSE(factory.last()->calls.contains(QStringLiteral("rate 1.5")));
    bar.togglePlayback();
    bar.setSpeed(2.0);
    EXPECT_TRUE(factory.last()->calls.contains(QStringLiteral("rate 2")));

    // Without a length the scrubber does not seek.
    Note silent;
    silent.setId(QUuid::createUuid());
    silent.setServerAudioUrl(QStringLiteral("https://media.example/b.m4a"));
    // Clears the 120 s of the first note, which would otherwise still serve as the length while
    // the media has none.
    bar.setNoteLength(0);
    player.load(&silent);
    EXPECT_FALSE(bar.canScrub());
    bar.seekToFraction(0.5);
    EXPECT_EQ(player.currentTime(), 0);
    // With no length there is nothing to divide by, and the progress has to be a plain 0 rather
    // than NaN.
    EXPECT_EQ(bar.progress(), 0);

    // The collapsed layout is one flag for all notes, kept in the defaults.
    FloatingPlayerModel other;
    other.setDefaults(&defaults);
    QSignalSpy changed(&other, &FloatingPlayerModel::isCollapsedChanged);
    bar.setCollapsed(true);
    EXPECT_TRUE(defaults.boolValue(FloatingPlayerModel::collapsedKey));
    EXPECT_TRUE(other.isCollapsed());
}

class NoteToolsModels : public NoteToolsUiFixture {
protected:
    // Counts grow over the whole test, so callers compare with a count taken earlier rather than
    // with a fixed number.
    QList<RecordedRequest> generations() const {
        return server.requests("POST", QStringLiteral("/api/v1/crafts/generate"));
    }
    QList<RecordedRequest> publishes() const {
        return server.requests("POST", QStringLiteral("/api/v1/notes/publish"));
    }
};

// Each case builds a fresh tools model, brings about one outcome, and checks it in four places:
// the returned value, the sheet's close signal, the sheet's own refusal text and the tools' error
// message. Busy is the one case that keeps the sheet open, and its text appears on the sheet and
// not as a tools error.
TEST_F(NoteToolsModels, ARegenerationShowsWhatItCameTo) {
    using Outcome = NoteToolsViewModel::GenerateOutcome;
    const QString running = CraftsSidePaneModel::generationRunningText();
    struct Case {
        const char *name;
        QString craftType;
        // Runs after makeTools(), so `tools` in these lambdas is the model of the current case.
        std::function<void()> setUp;
        Outcome outcome;
        bool closes;
        QString refusal;
        bool errorShown;
    };
    const Case cases[] = {
        {"accepted", "Quiz", [&] { server.route("POST", "/api/v1/crafts/generate", envelope("{}")); },
         Outcome::Accepted, true, {}, false},
        {"another generation runs", "Quiz",
         [&] {
             server.route("POST", "/api/v1/crafts/generate", envelope("{}"));
             // The types have to be loaded before first() can be taken from them.
             run(tools->loadCraftTypes());
             tools->generateCraft(tools->craftTypes().first()); // runs on, waiting for its craft
             // A pending sleep shows that the generation has gone past its request and is waiting
             // for the craft. The ASSERT leaves only this lambda, not the test.
             ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
         },
         Outcome::Busy, false, running, false},
        {"refused by the backend", "Quiz",
         [&] {
             server.route("POST", "/api/v1/crafts/generate",
                          ScriptedResponse::json(200, R"({"success":false,"message":"no"})"));
         },
         Outcome::Failed, true, {}, true},
        {"unsynced note", "Quiz", [&] { shown->setServerNoteId(std::nullopt); }, Outcome::Unsynced, true, {}, true},
        {"no matching type", "Poem", [] {}, Outcome::TypeMissing, true, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the unsynced case, which removes the id from the shared note.
        shown->setServerNoteId(QStringLiteral("42"));
        makeTools();
        c.setUp();
        // Taken after setUp(), so the request of the generation started there is not counted
        // against the sheet.
        const int sent = int(generations().size());
        // The type of this craft is what regeneration looks up among the loaded types; "Poem" has
        // no match and ends as TypeMissing.
        Craft *craft = addCraft(c.craftType, QStringLiteral("{\"questions\":[]}"), 9, 0);
        CraftSheetModel sheet;
        sheet.setToolsObject(tools.get());
        sheet.setHomeObject(model.get());
        sheet.setCraftObject(craft);
        // Attached before the regeneration starts, so a close request during it cannot be missed.
        QSignalSpy closed(&sheet, &CraftSheetModel::closeRequested);
        const int outcome = finish(sheet.regenerating());
        EXPECT_EQ(Outcome(outcome), c.outcome);
        EXPECT_EQ(closed.size(), c.closes ? 1 : 0);
        EXPECT_EQ(sheet.refusalMessage(), c.refusal);
        EXPECT_EQ(!tools->errorMessage().isEmpty(), c.errorShown) << tools->errorMessage().toStdString();
        // A backend refusal still costs one request, while busy, unsynced and missing type are
        // decided before anything is sent.
        EXPECT_EQ(int(generations().size()) - sent, c.outcome == Outcome::Accepted || c.outcome == Outcome::Failed)
            << "a request only for an accepted or failed one";
        // Let a generation left running end before the next case.
        while (tools->isGeneratingCraft() && clock.pendingSleeps() > 0) {
            clock.advanceToNextSleep();
            QCoreApplication::processEvents();
        }
    }
}

// Covers both ends of the refresh loop: it stops early once a craft has arrived, and otherwise
// runs for `refreshPasses` rounds. The second half also holds one generation open to show that a
// refused one adds no refreshes.
TEST_F(NoteToolsModels, TheCraftsPanelRefreshesUntilTheCraftArrivesButNotAfterARefusal) {
    server.route("POST", "/api/v1/crafts/generate", envelope("{}"));
    CraftsSidePaneModel inspector;
    // Handing over the tools is what starts loading the types, so no explicit load call follows.
    inspector.setTools(tools.get());
    inspector.setHomeObject(model.get());
    inspector.setSleeper(&clock);
    ASSERT_TRUE(waitUntil([&] { return !tools->craftTypes().isEmpty(); })) << "loaded as the panel gets its tools";
    ASSERT_EQ(inspector.craftTypes().size(), 3);
    EXPECT_EQ(inspector.craftTypes()[1].toMap().value(QStringLiteral("symbol")), QStringLiteral("envelope"));
    EXPECT_TRUE(inspector.craftTypes()[2].toMap().value(QStringLiteral("isTranslate")).toBool());
    EXPECT_EQ(inspector.languageIndex(), 24) << "Spanish";
    // The index is written through to the tools as a language name, which is what the next check
    // reads.
    inspector.setLanguageIndex(16);
    EXPECT_EQ(tools->translationLanguage(), QStringLiteral("Japanese"));

    // The craft arrives with the second refresh: no further ones.
    int refreshes = 0;
    bool arrives = true;
    QObject::connect(&inspector, &CraftsSidePaneModel::refreshed, [&] {
        // The counter equals 2 just once per run, so at most one craft is added. Pass 1 finds
        // nothing, pass 2 adds the quiz, and the loop has to end with `refreshes` at 2.
        if (++refreshes == 2 && arrives) {
            addCraft(QStringLiteral("Quiz"), QStringLiteral("{}"), 11, 30);
        }
    });
    const int outcome = finish(inspector.generating(0));
    EXPECT_EQ(NoteToolsViewModel::GenerateOutcome(outcome), NoteToolsViewModel::GenerateOutcome::Accepted);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(inspector.crafts()->count(), 1);
    EXPECT_TRUE(inspector.refusalMessage().isEmpty());

    // While a generation runs, another is refused at once with its text and no refreshes follow.
    refreshes = 0;
    // Without this, resetting the counter would make a second craft arrive and cut the next run
    // short.
    arrives = false;
    Started<int> first(inspector.generating(0));
    // Waiting for a sleep makes sure the first generation's request is already included in `sent`
    // below.
    ASSERT_TRUE(waitUntil([&] { return tools->isGeneratingCraft() && clock.pendingSleeps() > 0; }));
    const int sent = int(generations().size());
    Started<int> second(inspector.generating(1));
    // The second one must finish while the first is still held open, so its refusal cannot depend
    // on the first one ending.
    ASSERT_TRUE(waitUntil([&] { return second.done(); }));
    EXPECT_EQ(NoteToolsViewModel::GenerateOutcome(second.result()),
              NoteToolsViewModel::GenerateOutcome::Busy);
    EXPECT_EQ(inspector.refusalMessage(), CraftsSidePaneModel::generationRunningText());
    EXPECT_EQ(int(generations().size()), sent);
    // The refusal belongs to the panel that asked, so the shared tools error stays empty.
    EXPECT_TRUE(tools->errorMessage().isEmpty());
    finish(first);
    // Both calls report to the same counter, so refreshes from the refused one would push the
    // total above `refreshPasses`.
    EXPECT_EQ(refreshes, CraftsSidePaneModel::refreshPasses) << "no craft came for the first one";
}

class SharePopoverPublishing : public NoteToolsModels {
protected:
    SharePopoverPublishing() {
        // The tools model takes its link options from the note when it is built, so these are set
        // before makeTools().
        shown->setIsPublished(true);
        shown->setPublishedUrl(QStringLiteral("https://n.example/p"));
        shown->setViewOnce(false);
        shown->setIsPasswordProtected(false);
        store->save();
        makeTools();
        share.setTools(tools.get());
        share.setHomeObject(model.get());
        share.setConnectivity(&connectivity);
        share.setAnalytics(&analytics);
        // A fixed lower bound keeps the date checks independent of the day the tests run:
        // 2025-12-31 lies before it and the 2027 dates after it.
        share.setEarliestExpiry(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    }
    // The extra round of events lets work queued at the end of the request run before the caller
    // checks anything.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !tools->isPublishing(); }));
        QCoreApplication::processEvents();
    }
    // `expiry` is raw JSON, so a date has to bring its own quotes.
    static QByteArray live(bool viewOnce, const QByteArray &expiry = "null") {
        return R"({"isPublished":true,"isPasswordProtected":false,"burnAfterRead":)" +
               QByteArray(viewOnce ? "true" : "false") + R"(,"publishedExpiresAt":)" + expiry +
               R"(,"publishedUrl":"https://n.example/p"})";
    }

    // Belongs to the derived class, so it is destroyed before the tools and the home model it
    // points to.
    SharePopoverModel share;
};

// Two requests are expected: the first carries the view-once switch alone, and the second carries
// the expiry that was typed while the first was open.
TEST_F(SharePopoverPublishing, OptionsRoundTripAndAChangeDuringARequestIsSentWhenItEnds) {
    auto slow = envelope(live(true));
    // Keeps the first request open long enough for the changes below to be made during it.
    slow.delay = std::chrono::milliseconds(200);
    server.route("POST", "/api/v1/notes/publish", slow);

    share.toggleRow(QStringLiteral("viewOnce"));
    ASSERT_TRUE(tools->isPublishing());
    EXPECT_EQ(share.statusLine(), SharePopoverModel::StatusLine::Updating);
    // The switches wait for the request; the expiry field does not.
    share.toggleRow(QStringLiteral("password"));
    // The click is dropped, not queued: the later check of the second request starts from a
    // password switch that is still off.
    EXPECT_FALSE(tools->isPasswordProtected());
    tools->setHasExpiry(true);
    EXPECT_TRUE(share.setExpiryDateText(QStringLiteral("2027-02-01")));
    EXPECT_TRUE(share.setExpiryTimeText(QStringLiteral("09:30")));
    settle();
    // settle() can return between the two requests, when nothing is being published for a moment,
    // so the count is waited for as well.
    ASSERT_TRUE(waitUntil([&] { return publishes().size() == 2 && !tools->isPublishing(); }));
    const auto sent = publishes();
    EXPECT_EQ(bodyOf(sent[0]).value(QStringLiteral("burnAfterRead")), true);
    // The body was fixed when the request started, so the later expiry must not show up in it.
    EXPECT_FALSE(bodyOf(sent[0]).contains(QStringLiteral("expiresAt")));
    // The fields are read as local time, and formatting the same local 09:30 here makes the check
    // hold in every time zone.
    EXPECT_EQ(bodyOf(sent[1]).value(QStringLiteral("expiresAt")),
              NoteToolsViewModel::formatExpiry(QDateTime(QDate(2027, 2, 1), QTime(9, 30))));
    EXPECT_EQ(shown->viewOnce(), true) << "the answer is kept on the note";
    EXPECT_FALSE(model->actionError()) << "and saved";
    EXPECT_EQ(share.statusLine(), SharePopoverModel::StatusLine::None);

    // An expiry before the popover was built is refused and sends nothing.
    EXPECT_FALSE(share.setExpiryDateText(QStringLiteral("2025-12-31")));
    EXPECT_FALSE(share.setExpiryDateText(QStringLiteral("not a date")));
    settle();
    EXPECT_EQ(publishes().size(), 2);

    // Password protection waits for Save, which needs a password.
    share.toggleRow(QStringLiteral("password"));
    // Switching protection on with an empty password leaves nothing to save, and the count of 2
    // below shows that the switch sent nothing.
    EXPECT_FALSE(share.canSavePassword());
    settle();
    EXPECT_EQ(publishes().size(), 2);
    tools->setPassword(QStringLiteral("pw"));
    ASSERT_TRUE(share.canSavePassword());
    share.savePassword();
    settle();
    ASSERT_EQ(publishes().size(), 3);
    EXPECT_EQ(bodyOf(publishes()[2]).value(QStringLiteral("password")), QStringLiteral("pw"));
}

// The first answer carries a payload with view-once on, yet the switch has to end up off: a
// refused answer's payload must not be taken over.
TEST_F(SharePopoverPublishing, ARefusalPutsTheSwitchesBackToTheStoredSettings) {
    const struct {
        const char *name;
        ScriptedResponse answer;
    } cases[] = {
        {"refused", envelope(live(true), false)},
        {"refused without payload", envelope("null", false)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const, so the delay goes on a copy. It leaves time to change the expiry
        // while the request is open.
        auto answer = c.answer;
        answer.delay = std::chrono::milliseconds(100);
        server.route("POST", "/api/v1/notes/publish", answer);
        const int before = int(publishes().size());
        share.toggleRow(QStringLiteral("viewOnce"));
        ASSERT_TRUE(tools->isPublishing());
        tools->setHasExpiry(true); // a change made meanwhile is dropped with the refusal
        EXPECT_TRUE(share.setExpiryDateText(QStringLiteral("2027-05-01")));
        settle();
        // Exactly one request: the expiry typed meanwhile would have caused a second one after an
        // accepted answer.
        EXPECT_EQ(int(publishes().size()) - before, 1);
        EXPECT_FALSE(tools->viewOnce());
        EXPECT_FALSE(tools->hasExpiry());
        EXPECT_TRUE(tools->isPublished());
        EXPECT_EQ(shown->viewOnce(), false);
        EXPECT_EQ(tools->errorMessage(), L10n::text("mac.home.tools.publishFailed", "The note couldn’t be published."));
        // Cleared so that the next case cannot pass on the message left by this one.
        tools->setErrorMessage(QString());
    }

    // Offline the card does nothing.
    connectivity.setOnline(false);
    EXPECT_FALSE(share.isOnline());
    share.toggleRow(QStringLiteral("publish"));
    share.toggleRow(QStringLiteral("viewOnce"));
    EXPECT_FALSE(tools->isPublishing());
    EXPECT_FALSE(tools->viewOnce());
}

// The first three tiles are checked through the clipboard, and email through the link it opens.
// Only email and the file export may leave an analytics event.
TEST_F(SharePopoverPublishing, TheTilesHandTextOnAndRecordTheExports) {
    QList<QUrl> opened;
    // Collects the links in a list, so the email tile can be checked by the link it asked to open.
    share.setOpenUrl([&](const QUrl &url) { opened.append(url); });
    share.shareSummary();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Decisions and owners."));
    share.shareTranscript();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("We met and decided things."));
    // Title, summary and transcript are joined with one blank line between them.
    share.shareAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Weekly sync\n\nDecisions and owners.\n\nWe met and decided things."));
    share.email();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], SharePopoverModel::emailUrl(*shown));

    QTemporaryDir dir;
    // The .md ending is what leads to "markdown" in the recorded formats.
    EXPECT_TRUE(share.exportTo(dir.filePath(QStringLiteral("n.md"))));
    EXPECT_EQ(share.statusText(), QStringLiteral("Exported Successfully"));
    QStringList formats;
    for (const auto &call : analyticsClient->calls) {
        if (call.operation == QLatin1String("capture")) {
            // Every captured event adds an entry, an empty one if it has no format. The exact
            // comparison below therefore also fails if a clipboard tile records an event.
            formats.append(call.properties.value_or(QVariantMap()).value(QStringLiteral("export_format")).toString());
        }
    }
    EXPECT_EQ(formats, (QStringList{QStringLiteral("email"), QStringLiteral("markdown")}));
}
