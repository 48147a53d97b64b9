// The Ask AI screen's rules over the real chat, home and root models: which
// pane state shows, when the composer may send, the citation chips and what
// pressing them opens, the history sections, the context picker, rows that
// change one by one, and the prompt handed over from the dashboard.

#include "AskAIScreenFixture.h"

#include "RunSync.h"
#include "ask_ai/AskAIContextPickerModel.h"
#include "ask_ai/AskAIHistoryModel.h"
#include "ask_ai/AskAIMessagesModel.h"
#include "backend/APIError.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"

#include <QScopeGuard>
#include <QSignalSpy>

namespace {

using Bucket = AskAIHistoryModel::Bucket;

// Adds two helpers to the fixture's fake backend, connectivity, clock and home model. Tests put
// notes and conversations into the local store, build a screen over them and read back what the
// view would show.
class AskAIScreen : public AskAIScreenFixture {
protected:
    // Writes the cited notes as the JSON array an assistant message stores. Ids go in as bare
    // numbers, and titles without escaping, so a title with a quote or backslash would break the
    // JSON. An id may be listed twice or belong to no note.
    static QString citations(const QList<std::pair<qint64, QString>> &cited) {
        QStringList items;
        for (const auto &[id, title] : cited) {
            items.append(QStringLiteral(R"({"noteId":%1,"title":"%2","relevance":0.5})").arg(id).arg(title));
        }
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Copies every role of a row into a map under its role name. The values are read at the time
    // of the call, so a map taken before a change can be compared with one taken after it.
    QVariantMap row(const AskAIScreenModel &screen, int index) const {
        QVariantMap shown;
        for (const QByteArray &role : screen.messages()->roleNames()) {
            shown.insert(QString::fromLatin1(role), screen.messages()->value(index, QString::fromLatin1(role)));
        }
        return shown;
    }
};

// Walks one screen through a chain of states; each step starts from where the one before it ended,
// so the steps can't be reordered or run alone.
TEST_F(AskAIScreen, PaneStateFollowsTheChat) {
    AIConversation *cached = conversation(QStringLiteral("Launch"), 11, at(1, 8));
    message(cached, QStringLiteral("USER"), QStringLiteral("When?"), at(1, 8));
    message(cached, QStringLiteral("ASSISTANT"), QStringLiteral("In May."), at(1, 8, 1));
    AIConversation *empty = conversation(QStringLiteral("Empty"), 12, at(1, 7));
    auto screen = makeScreen(&fake);
    QSignalSpy focus(screen.get(), &AskAIScreenModel::focusComposerRequested);
    // Set before the first selection, so that loads and questions stop at their gates and the
    // states in between can be observed.
    fake.hold = true;

    struct Step {
        const char *name;
        std::function<void()> action;
        QString pane;
        bool loadingRow;
        bool sendingRow;
        bool focusAsked; // the composer takes the focus when the pane state flips
    };
    // The focus is asked for on a flip between welcome and thread, not on each selection. Opening
    // the cached conversation flips the pane and asks; going from there to the empty one stays on
    // "thread" and doesn't, though a load starts. The loading and sending rows are independent of
    // that: both are off again once the reply is in, while the pane stays "thread".
    const QList<Step> steps = {
        {"new chat", [] {}, "welcome", false, false, false},
        {"open a cached conversation while its messages load", [&] { screen->select(cached); }, "thread", true,
         false, true},
        {"its messages arrived",
         [&] {
             // Call 0 is the load started by selecting the cached conversation in the step before.
             fake.release(0);
             ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isLoading(); }));
         },
         "thread", false, false, false},
        {"open a conversation without cached messages", [&] { screen->select(empty); }, "thread", true, false,
         false},
        {"new chat again", [&] { screen->newChat(); }, "welcome", false, false, true},
        {"first question on its way",
         [&] {
             screen->chat()->setInput(QStringLiteral("What changed?"));
             screen->submit();
         },
         "thread", false, true, true},
        {"the answer arrived",
         [&] {
             // Releases the newest call, the question. The load of the empty conversation, left by
             // starting a new chat, is still held, so this also shows that the answer doesn't
             // depend on it.
             fake.release(int(fake.calls.size()) - 1);
             ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isSending(); }));
         },
         "thread", false, false, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Drops earlier signals so that the check below concerns this step alone.
        focus.clear();
        step.action();
        // Delivers queued events before the state is read; a held reply still can't arrive,
        // because its gate is shut.
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->paneState(), step.pane);
        EXPECT_EQ(screen->showsWelcome(), step.pane == QLatin1String("welcome"));
        EXPECT_EQ(screen->showsLoadingRow(), step.loadingRow);
        EXPECT_EQ(screen->showsSendingRow(), step.sendingRow);
        EXPECT_EQ(!focus.isEmpty(), step.focusAsked);
    }
    // Lets the calls still waiting finish while the screen exists. Gates opened earlier are opened
    // again without effect, since a gate emits once.
    for (int i = 0; i < fake.calls.size(); ++i) {
        fake.release(i); // the left conversation's load
    }
}

// Compares two conditions that differ in one way: canAsk is about the state of the chat, and
// sendEnabled also needs text. The case with only white space tells them apart, with canAsk true
// and sendEnabled false. submit() is then called in every case, to show that the rule holds in the
// model and not just in the button.
TEST_F(AskAIScreen, ComposerSendsOnlyWhenItMayAsk) {
    // The empty remote id marks the note as not synced yet.
    Note *unsynced = libraryNote(QStringLiteral("Draft"), QString(), 1);
    AIConversation *open = conversation(QStringLiteral("Launch"), 11, at(1, 8));

    struct Case {
        const char *name;
        QString input;
        bool online;
        std::function<void(AskAIScreenModel &)> busy;    // puts the chat in the state
        bool note;                                       // the panel of a note not synced yet
        bool sendEnabled;
        bool canAsk;
    };
    const QList<Case> cases = {
        {"a question, idle and online", QStringLiteral("What is due?"), true, {}, false, true, true},
        {"only spaces and line breaks", QStringLiteral("  \n\t "), true, {}, false, false, true},
        {"offline", QStringLiteral("What is due?"), false, {}, false, false, false},
        {"a conversation is loading", QStringLiteral("What is due?"), true,
         [&](AskAIScreenModel &screen) { screen.select(open); }, false, false, false},
        {"a question is being sent", QStringLiteral("What is due?"), true,
         [&](AskAIScreenModel &screen) {
             screen.chat()->setInput(QStringLiteral("First"));
             screen.submit();
         },
         false, false, false},
        {"the note has not synced", QStringLiteral("What is due?"), true, {}, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier calls have all been released by the end of the previous case, so the list can
        // start empty. With hold on before the screen is built, each call in this case has a gate,
        // which release() needs.
        fake.calls.clear();
        fake.hold = true;
        connectivity.setOnline(c.online);
        auto screen = makeScreen(&fake, c.note ? unsynced : nullptr, c.note);
        if (c.busy) {
            c.busy(*screen);
        }
        // Counted after the chat was made busy, because one of the cases has by then sent a
        // question of its own. There the count is 1 before and 1 after, and the difference is 0.
        const int asked = callsOf(QStringLiteral("ask"));
        // Set after the busy step, since submitting the first question uses the same input.
        screen->chat()->setInput(c.input);
        EXPECT_EQ(screen->sendEnabled(), c.sendEnabled);
        EXPECT_EQ(screen->canAsk(), c.canAsk);
        EXPECT_EQ(screen->showsSyncingNotice(), c.note);
        screen->submit();
        EXPECT_EQ(callsOf(QStringLiteral("ask")) - asked, c.sendEnabled ? 1 : 0);
        for (int i = 0; i < fake.calls.size(); ++i) {
            fake.release(i);
        }
        // Waits for the held work to end before the screen goes out of scope at the end of the
        // loop body.
        ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isSending() && !screen->chat()->isLoading(); }));
    }
    connectivity.setOnline(true);
}

TEST_F(AskAIScreen, RetryOfAFailedQuestionFollowsCanAsk) {
    AIConversation *open = conversation(QStringLiteral("Launch"), 11, at(1, 8));
    // The failed status is stored locally. The fake's default detail answer holds no messages, yet
    // after loading the row is still there, as the count below confirms.
    message(open, QStringLiteral("USER"), QStringLiteral("Lost?"), at(1, 8), QStringLiteral("failed"));
    auto screen = makeScreen(&fake);
    runSync(screen->chat()->select(open));
    ASSERT_EQ(screen->messages()->count(), 1);
    EXPECT_TRUE(row(*screen, 0).value(QStringLiteral("showsRetry")).toBool());
    EXPECT_TRUE(row(*screen, 0).value(QStringLiteral("retryEnabled")).toBool());

    // Offline, retryEnabled goes false, and calling retry() directly still sends nothing. The same
    // row and call work once the connection is back.
    connectivity.setOnline(false);
    screen->chat()->reloadLocal();
    EXPECT_FALSE(row(*screen, 0).value(QStringLiteral("retryEnabled")).toBool());
    screen->retry(0);
    EXPECT_EQ(callsOf(QStringLiteral("ask")), 0);

    connectivity.setOnline(true);
    screen->chat()->reloadLocal();
    screen->retry(0);
    ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isSending(); }));
    EXPECT_EQ(callsOf(QStringLiteral("ask")), 1);
    // The retry asks again with the text stored in the failed message; the composer input is not
    // involved. After the answer the row no longer offers a retry.
    EXPECT_EQ(fake.calls.last().request->question, QStringLiteral("Lost?"));
    EXPECT_FALSE(row(*screen, 0).value(QStringLiteral("showsRetry")).toBool());
}

TEST_F(AskAIScreen, CitationChipsAndWhatPressingThemOpens) {
    // Three notes for three outcomes: a recording, a plain text note and one in the trash. The
    // number after the id sets the day, so 3 is shown as "Jan 4".
    Note *recording = libraryNote(QStringLiteral("Standup"), QStringLiteral("7"), 3, true);
    Note *text = libraryNote(QStringLiteral("Plan"), QStringLiteral("8"), 4);
    libraryNote(QStringLiteral("Old plan"), QStringLiteral("9"), 5, false, true);
    AIConversation *open = conversation(QStringLiteral("Launch"), 11, at(1, 8));
    message(open, QStringLiteral("USER"), QStringLiteral("Sources?"), at(1, 8));
    // Cites five sources: id 404 belongs to no note in the library, and 7 appears twice.
    message(open, QStringLiteral("ASSISTANT"), QStringLiteral("See **these**."), at(1, 8, 1),
            QStringLiteral("sent"),
            citations({{7, "Standup"}, {8, "Plan"}, {404, "Gone"}, {9, "Old plan"}, {7, "Standup"}}));
    message(open, QStringLiteral("ASSISTANT"), QStringLiteral("One."), at(1, 8, 2), QStringLiteral("sent"),
            citations({{8, "Plan"}}));
    // Citations that can't be parsed give an answer without sources, and the message itself is
    // still shown.
    message(open, QStringLiteral("ASSISTANT"), QStringLiteral("None."), at(1, 8, 3), QStringLiteral("sent"),
            QStringLiteral("not json"));
    auto screen = makeScreen(&fake);
    runSync(screen->chat()->select(open));
    ASSERT_EQ(screen->messages()->count(), 4);

    struct Chip {
        QString title;
        QString symbol;
        QString date;
    };
    // Chips follow the order of the citations and repeat a note cited twice. A missing note keeps
    // its cited title and gets the document symbol and no date. A trashed note still shows its
    // date, although pressing it opens nothing.
    const QList<Chip> chips = {
        {"Standup", "waveform", "Jan 4"}, {"Plan", "doc.text", "Jan 5"},     {"Gone", "doc.text", ""},
        {"Old plan", "doc.text", "Jan 6"}, {"Standup", "waveform", "Jan 4"},
    };
    const QVariantList shown = row(*screen, 1).value(QStringLiteral("sources")).toList();
    // Asserted, not just expected, because the loop below indexes the list.
    ASSERT_EQ(shown.size(), chips.size());
    for (int i = 0; i < chips.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantMap chip = shown.at(i).toMap();
        EXPECT_EQ(chip.value(QStringLiteral("title")).toString(), chips.at(i).title);
        EXPECT_EQ(chip.value(QStringLiteral("symbol")).toString(), chips.at(i).symbol);
        EXPECT_EQ(chip.value(QStringLiteral("date")).toString(), chips.at(i).date);
    }
    EXPECT_EQ(row(*screen, 1).value(QStringLiteral("sourcesLabel")), QStringLiteral("Sources"));
    EXPECT_EQ(row(*screen, 2).value(QStringLiteral("sourcesLabel")), QStringLiteral("Source"));
    EXPECT_TRUE(row(*screen, 3).value(QStringLiteral("sources")).toList().isEmpty());
    EXPECT_TRUE(row(*screen, 0).value(QStringLiteral("sources")).toList().isEmpty());

    // Pressing a chip: a note in the library opens; a missing or trashed one
    // shows the source-unavailable text and opens nothing.
    const QString unavailable =
        QStringLiteral("This source note isn’t available on this computer. Refresh your library and try again.");
    struct Press {
        int chip;
        Note *opens;
    };
    for (const Press &press : QList<Press>{{0, recording}, {1, text}, {2, nullptr}, {3, nullptr}}) {
        SCOPED_TRACE(press.chip);
        shownNotes.clear();
        // Clears the error left by the previous press; otherwise an old message could pass for a
        // new one.
        screen->dismissError();
        screen->openSource(1, press.chip);
        if (press.opens) {
            // Opening may finish later, so this waits for the window callback. The refusal below
            // is checked without a wait: its text is there when openSource() returns.
            ASSERT_TRUE(waitUntil([&] { return !shownNotes.isEmpty(); }));
            EXPECT_EQ(shownNotes, QList<Note *>{press.opens});
            EXPECT_EQ(model->selectedNote(), press.opens);
            EXPECT_EQ(screen->errorText(), QString());
        } else {
            EXPECT_EQ(screen->errorText(), unavailable);
            EXPECT_TRUE(shownNotes.isEmpty());
        }
    }
}

TEST_F(AskAIScreen, CopyRateAndLinksOfAnAnswer) {
    AIConversation *open = conversation(QStringLiteral("Launch"), 11, at(1, 8));
    message(open, QStringLiteral("ASSISTANT"), QStringLiteral("First answer"), at(1, 8));
    message(open, QStringLiteral("ASSISTANT"), QStringLiteral("Second answer"), at(1, 9));
    auto screen = makeScreen(&fake);
    runSync(screen->chat()->select(open));
    // Reads both rows together, because copying one answer also changes the other.
    const auto symbols = [&] {
        return QStringList{row(*screen, 0).value(QStringLiteral("copySymbol")).toString(),
                           row(*screen, 1).value(QStringLiteral("copySymbol")).toString()};
    };
    EXPECT_EQ(symbols(), (QStringList{"doc.on.doc", "doc.on.doc"}));
    screen->copy(0);
    EXPECT_EQ(symbols(), (QStringList{"checkmark", "doc.on.doc"}));
    EXPECT_EQ(row(*screen, 0).value(QStringLiteral("copyTip")), QStringLiteral("Copied"));
    // The check mark belongs to the last copied answer: copying the second puts the first back to
    // its normal symbol.
    screen->copy(1);
    EXPECT_EQ(symbols(), (QStringList{"doc.on.doc", "checkmark"}));
    EXPECT_EQ(copied, (QStringList{"First answer", "Second answer"}));

    struct Rating {
        bool helpful;
        QString up;
        QString down;
    };
    // Ratings act as toggles on one row, in order: up sets it, up again clears it, up sets it once
    // more, and down then replaces it, so the two are never filled together.
    for (const Rating &r : QList<Rating>{{true, "hand.thumbsup.fill", "hand.thumbsdown"},
                                         {true, "hand.thumbsup", "hand.thumbsdown"},
                                         {true, "hand.thumbsup.fill", "hand.thumbsdown"},
                                         {false, "hand.thumbsup", "hand.thumbsdown.fill"}}) {
        screen->rate(0, r.helpful);
        EXPECT_EQ(row(*screen, 0).value(QStringLiteral("upSymbol")), r.up);
        EXPECT_EQ(row(*screen, 0).value(QStringLiteral("downSymbol")), r.down);
    }

    // Web and mail addresses are opened, in the order asked; the four other schemes are dropped
    // without reaching the opener.
    for (const char *address : {"https://example.com/a", "http://example.com", "mailto:ada@example.com",
                                "javascript:alert(1)", "file:///etc/passwd", "corvane://open", "data:text/html,x"}) {
        screen->openLink(QString::fromLatin1(address));
    }
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl("https://example.com/a"), QUrl("http://example.com"),
                                       QUrl("mailto:ada@example.com")}));
}

TEST_F(AskAIScreen, PromptFromTheDashboardWaitsForTheAnswerBeingSent) {
    // Tied to note 7, so the check after the steps can show that a handed-over prompt leaves the
    // note's context as well.
    AIConversation *open = conversation(QStringLiteral("Launch"), 11, at(1, 8), 7, QStringLiteral("Standup"));
    auto screen = makeScreen(&fake);
    // Loaded with hold still off, so the conversation is complete before the question is held.
    runSync(screen->chat()->select(open));
    fake.hold = true;

    struct Step {
        const char *name;
        std::function<void()> action;
        bool conversationOpen;
        QString input;
        bool promptPending; // still on the home model
        bool waiting;
    };
    // A prompt stays on the home model while an answer is being sent, and the composer remains the
    // user's. When the answer is in, the prompt moves to the composer of a new chat and replaces
    // the text typed meanwhile, here "Also". While idle the same happens within
    // setPendingAskAIPrompt(), and "half typed" is replaced.
    const QList<Step> steps = {
        {"a question to the open conversation is on its way",
         [&] {
             screen->chat()->setInput(QStringLiteral("And the budget?"));
             screen->submit();
         },
         true, "", false, false},
        {"the dashboard hands a prompt over meanwhile",
         [&] { model->setPendingAskAIPrompt(QStringLiteral("What is due this week?")); }, true, "", true, true},
        {"typing while it waits stays the user's", [&] { screen->chat()->setInput(QStringLiteral("Also")); }, true,
         "Also", true, true},
        {"the answer arrives: a new all-notes chat holds the prompt unsent",
         [&] {
             // The newest call is the question; nothing in the steps after it has asked again.
             fake.release(int(fake.calls.size()) - 1);
             ASSERT_TRUE(waitUntil([&] { return !screen->chat()->isSending(); }));
         },
         false, "What is due this week?", false, false},
        {"a prompt while idle replaces the chat at once",
         [&] {
             screen->chat()->setInput(QStringLiteral("half typed"));
             model->setPendingAskAIPrompt(QStringLiteral("Summarise Monday"));
         },
         false, "Summarise Monday", false, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(screen->chat()->conversation() != nullptr, step.conversationOpen);
        EXPECT_EQ(screen->chat()->input(), step.input);
        EXPECT_EQ(model->pendingAskAIPrompt().has_value(), step.promptPending);
        EXPECT_EQ(screen->pendingPromptWaiting(), step.waiting);
    }
    // The chat is now about all notes, not note 7. The single "ask" call is the user's own
    // question: both prompts were placed in the composer and not sent.
    EXPECT_EQ(screen->chat()->noteID(), std::nullopt);
    EXPECT_EQ(callsOf(QStringLiteral("ask")), 1);

    // A note's panel never takes the prompt.
    screen.reset();
    // The page's screen had to go first, because it would have taken this prompt itself. The panel
    // leaves its input empty and the prompt on the home model.
    auto panel = makeScreen(&fake, libraryNote(QStringLiteral("Standup"), QStringLiteral("7"), 1), true);
    model->setPendingAskAIPrompt(QStringLiteral("Not for the panel"));
    EXPECT_EQ(panel->chat()->input(), QString());
    EXPECT_EQ(model->pendingAskAIPrompt(), QStringLiteral("Not for the panel"));
}

TEST_F(AskAIScreen, HistorySectionsByDay) {
    // One minute past midnight, so that a conversation two minutes old already belongs to another
    // day.
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 1), Qt::UTC);
    struct Case {
        QDateTime date;
        Bucket bucket;
    };
    // Today and yesterday go by calendar day: 23:59 on the 9th is yesterday though it is two
    // minutes ago. The seven days go by elapsed time: 00:01 on the 3rd is exactly seven days back
    // and still counts, 00:00 is a minute too old. A date in the future, the 12th, lands in the
    // previous 7 days and not in today.
    const QList<Case> cases = {
        {QDateTime(QDate(2026, 3, 10), QTime(0, 0, 30), Qt::UTC), Bucket::today},
        {QDateTime(QDate(2026, 3, 9), QTime(23, 59), Qt::UTC), Bucket::yesterday},
        {QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC), Bucket::previous7Days},
        {QDateTime(QDate(2026, 3, 3), QTime(0, 1), Qt::UTC), Bucket::previous7Days},
        {QDateTime(QDate(2026, 3, 3), QTime(0, 0), Qt::UTC), Bucket::earlier},
        {QDateTime(QDate(2026, 3, 12), QTime(9, 0), Qt::UTC), Bucket::previous7Days},
        {QDateTime(QDate(2025, 12, 24), QTime(9, 0), Qt::UTC), Bucket::earlier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(AskAIHistoryModel::bucket(c.date, now, QTimeZone::utc()), c.bucket);
    }
    // In a zone east of UTC the same instant can be today there.
    EXPECT_EQ(AskAIHistoryModel::bucket(QDateTime(QDate(2026, 3, 9), QTime(23, 30), Qt::UTC), now,
                                        QTimeZone(QByteArrayLiteral("Europe/Berlin"))),
              Bucket::today);

    // The screen reads the time from this clock, so the sections are fixed: 30 seconds back is
    // still the 10th, 120 seconds back is 23:59 on the 9th.
    clock.setNow(now);
    conversation(QStringLiteral("Old"), 1, QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC));
    AIConversation *starred = conversation(QStringLiteral("Café plans"), 2, now.addSecs(-30));
    conversation(QStringLiteral("Late"), 3, now.addSecs(-120), 7, QStringLiteral("Standup"));
    conversation(QStringLiteral("Week"), 4, now.addDays(-3));
    auto screen = makeScreen(&fake);
    // Puts section, title and subtitle of each row in one string, so one comparison covers order,
    // grouping and texts. The subtitle is the note's title, or "All notes" for a conversation
    // without one.
    const auto listed = [&] {
        QStringList out;
        for (const QVariantMap &r : screen->history()->rows()) {
            out.append(r.value(QStringLiteral("section")).toString() + ": " + r.value(QStringLiteral("title")).toString() +
                       " / " + r.value(QStringLiteral("subtitle")).toString());
        }
        return out;
    };
    EXPECT_EQ(listed(), (QStringList{"Today: Café plans / All notes", "Yesterday: Late / Standup",
                                     "Previous 7 days: Week / All notes", "Earlier: Old / All notes"}));
    EXPECT_EQ(screen->history()->emptyText(), QString());

    // The search ignores case and accents: "cafe" finds "Café plans".
    screen->chat()->setSearch(QStringLiteral("cafe"));
    EXPECT_EQ(listed(), QStringList{"Today: Café plans / All notes"});
    screen->chat()->setSearch(QString());

    // Starring is local: the row shows it at once and no request goes out.
    screen->chat()->setFavoritesOnly(true);
    // Nothing is starred yet and there is no search, so the text is the one for an empty history.
    EXPECT_EQ(screen->history()->emptyText(), QStringLiteral("Your conversations will appear here."));
    screen->toggleFavorite(starred);
    EXPECT_EQ(listed(), QStringList{"Today: Café plans / All notes"});
    EXPECT_TRUE(screen->history()->rows().first().value(QStringLiteral("starred")).toBool());
    EXPECT_TRUE(fake.calls.isEmpty());
    // The second toggle takes the star off again and empties the list. With two spaces in the
    // search field the text is the one for a search without results, unlike the empty search
    // above.
    screen->chat()->setSearch(QStringLiteral("  "));
    screen->toggleFavorite(starred);
    EXPECT_EQ(screen->history()->emptyText(), QStringLiteral("No matching conversations"));
}

TEST_F(AskAIScreen, ContextPickerRowsAndChoice) {
    // Of these five notes two can be chosen: the ones without a remote id, in the trash or flagged
    // by the last argument are left out. The rest are listed newest first, so Standup comes before
    // Café plans.
    libraryNote(QStringLiteral("Café plans"), QStringLiteral("5"), 1);
    Note *standup = libraryNote(QStringLiteral("Standup"), QStringLiteral("7"), 3, true);
    libraryNote(QStringLiteral("Unsynced"), QString(), 4);
    libraryNote(QStringLiteral("Binned"), QStringLiteral("8"), 5, false, true);
    libraryNote(QStringLiteral("Private"), QStringLiteral("9"), 6, false, false, true);
    auto screen = makeScreen(&fake);
    AskAIContextPickerModel &picker = *screen->picker();
    // Writes a row as its title with marks: "| " in front for a row that shows the header, a tick
    // for the current context and an asterisk for the highlight.
    const auto listed = [&] {
        QStringList out;
        for (const QVariantMap &r : picker.rows()) {
            out.append((r.value(QStringLiteral("showsHeader")).toBool() ? "| " : "") +
                       r.value(QStringLiteral("title")).toString() +
                       (r.value(QStringLiteral("selected")).toBool() ? " ✓" : "") +
                       (r.value(QStringLiteral("highlighted")).toBool() ? " *" : ""));
        }
        return out;
    };

    screen->toggleContextPicker();
    ASSERT_TRUE(screen->showContextPicker());
    struct Step {
        const char *name;
        std::function<void()> action;
        QStringList rows;
        int highlighted;
    };
    // The steps build on each other. The highlight stops at the last row, and a new query puts it
    // back on row 0. A blank query lists all rows but drops the header. With no rows, moving down
    // stops at the last index, count minus one, which is -1; choosing there does nothing, and
    // moving up returns to 0. The final step starts from -1 again to show that typing resets it.
    const QList<Step> steps = {
        {"opened", [] {}, {"All notes ✓ *", "| Standup", "Café plans"}, 0},
        {"down", [&] { picker.moveDown(); }, {"All notes ✓", "| Standup *", "Café plans"}, 1},
        {"down past the end", [&] { picker.moveDown(); picker.moveDown(); }, {"All notes ✓", "| Standup", "Café plans *"}, 2},
        {"blank query", [&] { picker.setQuery(QStringLiteral("  ")); }, {"All notes ✓ *", "Standup", "Café plans"}, 0},
        {"accent-free query", [&] { picker.setQuery(QStringLiteral("cafe")); }, {"Café plans *"}, 0},
        {"no match", [&] { picker.setQuery(QStringLiteral("zebra")); }, {}, 0},
        {"down in an empty list", [&] { picker.moveDown(); }, {}, -1},
        {"Return chooses nothing", [&] { picker.chooseHighlighted(); }, {}, -1},
        {"up comes back", [&] { picker.moveUp(); }, {}, 0},
        {"typing puts the highlight first", [&] { picker.moveDown(); picker.setQuery(QStringLiteral("stand")); },
         {"Standup *"}, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(listed(), step.rows);
        EXPECT_EQ(picker.highlighted(), step.highlighted);
        // Moving, typing and choosing with nothing highlighted all leave the picker open.
        EXPECT_TRUE(screen->showContextPicker());
    }

    // Text typed before the choice must survive the change of context.
    screen->chat()->setInput(QStringLiteral("kept"));
    picker.chooseHighlighted();
    EXPECT_FALSE(screen->showContextPicker());
    // The chat takes the note's remote id, "7", as a number; this is why a note without one isn't
    // offered.
    EXPECT_EQ(screen->chat()->noteID(), 7);
    EXPECT_EQ(screen->contextTitle(), QStringLiteral("Standup"));
    EXPECT_EQ(screen->contextSymbol(), QStringLiteral("doc.text"));
    EXPECT_EQ(screen->chat()->input(), QStringLiteral("kept"));
    EXPECT_EQ(screen->placeholder(), QStringLiteral("Ask anything about your notes…"));

    // Opened again, the picker has forgotten the query "stand". The tick marks the chosen note
    // while the highlight starts on the first row, so the two can be on different rows.
    screen->toggleContextPicker();
    EXPECT_EQ(listed(), (QStringList{"All notes *", "| Standup ✓", "Café plans"}));
    (void)standup;
}

TEST_F(AskAIScreen, ContextChipAndWindowTexts) {
    Note *standup = libraryNote(QStringLiteral("Standup"), QStringLiteral("7"), 3);
    AIConversation *open = conversation(QStringLiteral("Launch date"), 11, at(1, 8), 7, QStringLiteral("Standup"));
    auto page = makeScreen(&fake);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Ask AI"));
    EXPECT_EQ(page->windowSubtitle(), QStringLiteral("New chat"));
    // The context can be chosen in a new chat only: once a conversation is open it is fixed, and
    // the favourite button appears in its place among the page's actions.
    EXPECT_TRUE(page->contextInteractive());
    EXPECT_FALSE(page->showsFavorite());
    runSync(page->chat()->select(open));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Launch date"));
    EXPECT_EQ(page->windowSubtitle(), QStringLiteral("Standup"));
    EXPECT_FALSE(page->contextInteractive());
    EXPECT_EQ(page->favoriteSymbol(), QStringLiteral("star"));
    // A null argument means the open conversation; the history list passes the one it shows in the
    // row.
    page->toggleFavorite(nullptr);
    EXPECT_EQ(page->favoriteSymbol(), QStringLiteral("star.fill"));
    // With the context fixed, the request to open the picker is ignored.
    page->toggleContextPicker();
    EXPECT_FALSE(page->showContextPicker());

    // In a note's panel the context is that note from the start, so it can't be changed even
    // though no conversation is open.
    auto panel = makeScreen(&fake, standup, true);
    EXPECT_EQ(panel->contextTitle(), QStringLiteral("This note"));
    EXPECT_FALSE(panel->contextInteractive());
    EXPECT_EQ(panel->placeholder(), QStringLiteral("Ask about this note…"));
    EXPECT_EQ(panel->welcomeTitle(), QStringLiteral("Go deeper into this note."));
    EXPECT_EQ(panel->welcomeSubtitle(), QString());
}

TEST_F(AskAIScreen, ThreadRowsChangeOneByOne) {
    AIConversation *open = conversation(QStringLiteral("Launch"), 11, at(5, 8));
    // Even numbers are answers, so the last message, Q4, is one that can be rated further down.
    for (int i = 0; i < 5; ++i) {
        message(open, i % 2 ? QStringLiteral("USER") : QStringLiteral("ASSISTANT"), QStringLiteral("Q%1").arg(i),
                at(5, 8, i));
    }
    auto screen = makeScreen(&fake);
    runSync(screen->chat()->select(open));
    AskAIMessagesModel &rows = *screen->messages();
    ASSERT_EQ(rows.count(), 5);
    // The spies are attached after the first load, so filling the empty model isn't counted.
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy toEnd(screen.get(), &AskAIScreenModel::scrollToEndRequested);

    // Opened again with nothing new (the rows are shown again as it loads and
    // when it has loaded): nothing is announced.
    runSync(screen->chat()->select(open));
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_TRUE(toEnd.isEmpty());

    // Older messages come in above: one insertion at the top, no jump to the end.
    for (int i = 0; i < 3; ++i) {
        // Dated a day before the others, so sorting puts them above the rows already shown.
        message(open, QStringLiteral("USER"), QStringLiteral("Old%1").arg(i), at(4, 8, i));
    }
    screen->chat()->reloadLocal();
    ASSERT_EQ(inserted.size(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row: 0 to 2, announced as one
    // range. Three separate insertions would make a view lose its scroll position more easily and
    // would fail the size check above.
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(inserted.first().at(2).toInt(), 2);
    EXPECT_TRUE(toEnd.isEmpty());
    EXPECT_EQ(rows.count(), 8);

    // One message changes: that row only.
    screen->rate(7, true);
    // Row 7 is Q4, now below three older messages. The single dataChanged must name that row, so
    // the others aren't drawn again.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 7);
    EXPECT_EQ(rows.value(7, QStringLiteral("upSymbol")), QStringLiteral("hand.thumbsup.fill"));

    // A new message at the end: one insertion and a move to the end.
    message(open, QStringLiteral("USER"), QStringLiteral("New"), at(5, 9));
    screen->chat()->reloadLocal();
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted.last().at(1).toInt(), 8);
    // The one move to the end comes from the new last message; the three older ones above caused
    // none. No row was removed and the model was not reset at any point.
    EXPECT_EQ(toEnd.size(), 1);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(reset.isEmpty());
}

// The chat announces a change in several signals and the rows are built
// again only when what they show changed: a message, a cited note or the
// colours that change where they are kept still reach their row.
TEST_F(AskAIScreen, ARowFollowsWhatItShowsChangingWhereItIsKept) {
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    Theme::setShared(&theme);
    // The shared pointer refers to a local object. The guard is declared after the theme, so it
    // runs first on leaving the test, also when an ASSERT returns early, and nothing is left
    // pointing at a destroyed theme.
    const auto noTheme = qScopeGuard([] { Theme::setShared(nullptr); });
    struct Case {
        const char *name;
        bool noteBefore; // the cited note is in the library when the thread opens
        std::function<void(AIMessage *question, AIMessage *answer, Note *cited)> change;
        std::function<void(const QVariantMap &before, const QVariantMap &question, const QVariantMap &answer)>
            expect;
    };
    // The lambdas in the table capture this by reference and read the value set for the case that
    // is running. A separate id keeps a note added in one case from turning up as the source in a
    // later one.
    qint64 citedID = 0; // each case cites a note of its own
    // Reads a field of the first source. A missing list or field gives an empty string, which the
    // date check relies on.
    const auto chip = [](const QVariantMap &answer, const char *field) {
        return answer.value(QStringLiteral("sources")).toList().value(0).toMap().value(QString::fromLatin1(field)).toString();
    };
    // Each case changes the object itself and not through the chat, so the row can differ only if
    // its freshness check looks at that object. The expectations also get the answer's row from
    // before, to prove that there was a change to see.
    const QList<Case> cases = {
        {"the answer's text", false,
         [&](AIMessage *, AIMessage *answer, Note *) { answer->setMessage(QStringLiteral("Revised answer")); },
         [&](const QVariantMap &, const QVariantMap &, const QVariantMap &answer) {
             EXPECT_EQ(answer.value(QStringLiteral("text")).toString(), QStringLiteral("Revised answer"));
         }},
        {"the answer's rating", false,
         [&](AIMessage *, AIMessage *answer, Note *) { answer->setFeedback(QStringLiteral("down")); },
         [&](const QVariantMap &, const QVariantMap &, const QVariantMap &answer) {
             EXPECT_EQ(answer.value(QStringLiteral("downSymbol")).toString(), QStringLiteral("hand.thumbsdown.fill"));
         }},
        {"the question failed", false,
         [&](AIMessage *question, AIMessage *, Note *) { question->setStatus(QStringLiteral("failed")); },
         [&](const QVariantMap &, const QVariantMap &question, const QVariantMap &) {
             EXPECT_TRUE(question.value(QStringLiteral("showsRetry")).toBool());
             EXPECT_TRUE(question.value(QStringLiteral("retryEnabled")).toBool());
         }},
        {"the cited note came into the library", false,
         [&](AIMessage *, AIMessage *, Note *) {
             // The citation existed before the note. Its chip had no date then, and takes date and
             // symbol from the note once the library has it.
             libraryNote(QStringLiteral("Standup"), QString::number(citedID), 3, true);
         },
         [&](const QVariantMap &before, const QVariantMap &, const QVariantMap &answer) {
             EXPECT_EQ(chip(before, "date"), QString());
             EXPECT_EQ(chip(answer, "symbol"), QStringLiteral("waveform"));
             EXPECT_EQ(chip(answer, "date"), QStringLiteral("Jan 4"));
         }},
        {"the cited note got its recording", true, [&](AIMessage *, AIMessage *, Note *cited) { cited->setAudioLength(62); },
         [&](const QVariantMap &before, const QVariantMap &, const QVariantMap &answer) {
             EXPECT_EQ(chip(before, "symbol"), QStringLiteral("doc.text"));
             EXPECT_EQ(chip(answer, "symbol"), QStringLiteral("waveform"));
         }},
        {"the colour scheme", false,
         [&](AIMessage *, AIMessage *, Note *) {
             themeDefaults.set(Theme::appearanceKey, QStringLiteral("dark"));
             theme.refresh();
         },
         [&](const QVariantMap &before, const QVariantMap &, const QVariantMap &answer) {
             // The parts are compared as a whole, since the scheme changes the colours written
             // into them and not the text.
             EXPECT_NE(answer.value(QStringLiteral("parts")), before.value(QStringLiteral("parts")));
         }},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        SCOPED_TRACE(c.name);
        // Back to light before each case, because the colour case leaves the theme dark. Setting
        // the default isn't enough: the theme takes it over on refresh().
        themeDefaults.set(Theme::appearanceKey, QStringLiteral("light"));
        theme.refresh();
        // The link gives the answer a coloured piece of text, so that a change of scheme has
        // something to show in the parts.
        const QString answerText = QStringLiteral("See [the plan](https://example.com/%1).").arg(i);
        citedID = 600 + i;
        Note *cited = c.noteBefore ? libraryNote(QStringLiteral("Standup"), QString::number(citedID), 3) : nullptr;
        AIConversation *open = conversation(QStringLiteral("Case %1").arg(i), 20 + i, at(1, 8));
        AIMessage *question = message(open, QStringLiteral("USER"), QStringLiteral("Plan?"), at(1, 8));
        AIMessage *answer = message(open, QStringLiteral("ASSISTANT"), answerText, at(1, 8, 1),
                                    QStringLiteral("sent"), citations({{citedID, "Standup"}}));
        auto screen = makeScreen(&fake);
        runSync(screen->chat()->select(open));
        ASSERT_EQ(screen->messages()->count(), 2);
        const QVariantMap before = row(*screen, 1);

        c.change(question, answer, cited);
        // The changed object is saved before the thread is opened again, so the load works on the
        // stored state.
        context->save();
        // Opened again: the load announces the thread again with the same messages.
        runSync(screen->chat()->select(open));
        c.expect(before, row(*screen, 0), row(*screen, 1));
    }
}

TEST_F(AskAIScreen, ExpiredSessionIsHandedToTheWindow) {
    // The return type is written out because the body only throws: a deduced one would be void and
    // wouldn't convert to the fake's function type.
    fake.list = [](qint64) -> AIConversationsListResponse {
        throw APIError(APIError::Kind::unauthorized);
    };
    auto screen = makeScreen(&fake);
    // The refresh ends normally although the backend threw, so the chat has handled the error
    // itself. The window is told exactly once, and the screen shows the text as well.
    runSync(screen->chat()->refresh());
    EXPECT_EQ(expiredScreens, 1);
    EXPECT_EQ(screen->errorText(), QStringLiteral("Your session has expired. Please sign in again."));
}

} // namespace
