// The note screen's model: what a note offers, the header menu per state,
// the remembered section, the locked note and the keys; then the draft
// autosave on the manual clock (debounce, busy wait, refusal, failure,
// offline, reopen) with the draft surviving every failure.

#include "NoteScreenFixture.h"

#include "main_window/SidebarModel.h"
#include "note/FloatingPlayerModel.h"
#include "note/NoteDetailTab.h"
#include "note/NoteDetailViewModel.h"
#include "note/NotePaneLayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <limits>

namespace {

using Tab = NoteDetailTab;
using Offers = NoteScreenModel::Offers;

struct NoteState {
    double audioLength = 0;
    std::optional<QString> localAudioPath;
    std::optional<QString> serverAudioUrl;
    std::optional<bool> locked;
    std::optional<bool> trashed;
};

void apply(Note &n, const NoteState &state) {
    n.setId(QUuid::createUuid());
    n.setTitle(QStringLiteral("Plan"));
    n.setAudioLength(state.audioLength);
    n.setLocalAudioPath(state.localAudioPath);
    n.setServerAudioUrl(state.serverAudioUrl);
    n.setIsLocked(state.locked);
    n.setIsTrashed(state.trashed);
}

TEST(NoteScreenRules, OffersAndSectionsPerNoteState) {
    struct Case {
        const char *name;
        NoteState note;
        bool unlockedHere;
        Offers expected;
        QList<Tab::Value> tabs;
    };
    const QList<Tab::Value> audioTabs{Tab::summary, Tab::transcript, Tab::crafts, Tab::tasks, Tab::attachments};
    const QList<Tab::Value> textTabs{Tab::note, Tab::summary, Tab::crafts, Tab::tasks, Tab::attachments};
    const QList<Case> cases = {
        {"text", {}, false, {false, true, true, true}, textTabs},
        {"audioLength", {12.5}, false, {true, true, false, true}, audioTabs},
        {"localFileOnly", {0, QStringLiteral("a.m4a")}, false, {true, true, false, true}, audioTabs},
        {"serverUrlOnly", {0, std::nullopt, QStringLiteral("https://x/a")}, false, {true, true, false, true},
         audioTabs},
        {"emptyPaths", {0, QString(), QString()}, false, {false, true, true, true}, textTabs},
        {"trashedText", {0, {}, {}, std::nullopt, true}, false, {false, true, false, true}, textTabs},
        {"lockedAbsentCountsOpen", {0, {}, {}, std::nullopt}, false, {false, true, true, true}, textTabs},
        {"locked", {0, {}, {}, true}, false, {false, false, true, true}, textTabs},
        {"lockedUnlockedHere", {0, {}, {}, true}, true, {false, true, true, true}, textTabs},
        {"lockedFalse", {0, {}, {}, false}, false, {false, true, true, true}, textTabs},
    };
    for (const Case &c : cases) {
        Note n;
        apply(n, c.note);
        const auto unlocked = c.unlockedHere ? std::optional<QUuid>(n.id()) : std::optional<QUuid>(QUuid::createUuid());
        const Offers got = NoteScreenModel::offersFor(n, unlocked, std::nullopt);
        EXPECT_EQ(got.hasAudio, c.expected.hasAudio) << c.name;
        EXPECT_EQ(got.isReadable, c.expected.isReadable) << c.name;
        EXPECT_EQ(got.isTextEditable, c.expected.isTextEditable) << c.name;
        EXPECT_EQ(NoteScreenModel::availableTabs(got.hasAudio), c.tabs) << c.name;
    }

    // The remote switch: off only for the word "false" in any case.
    const QList<std::pair<std::optional<QString>, bool>> switches = {
        {std::nullopt, true},          {QStringLiteral("false"), false}, {QStringLiteral("FaLsE"), false},
        {QStringLiteral("false "), true}, {QStringLiteral("true"), true},   {QString(), true},
    };
    for (const auto &[value, enabled] : switches) {
        EXPECT_EQ(NoteScreenModel::askAIEnabled(value), enabled) << value.value_or("<none>").toStdString();
    }
}

TEST(NoteScreenRules, RememberedSectionFallsBackToTheNotesDefault) {
    struct Case {
        std::optional<QString> stored;
        bool audio;
        Tab::Value expected;
    };
    const QList<Case> cases = {
        {std::nullopt, false, Tab::note},
        {std::nullopt, true, Tab::summary},
        {QStringLiteral("Transcript"), false, Tab::note}, // a text note offers no transcript
        {QStringLiteral("Note"), true, Tab::summary},     // an audio note offers no note section
        {QStringLiteral("Crafts"), true, Tab::crafts},
        {QStringLiteral("Attachments"), false, Tab::attachments},
        {QStringLiteral("summary"), false, Tab::note}, // exact raw values only
        {QStringLiteral("Nonsense"), true, Tab::summary},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NoteScreenModel::rememberedTab(c.stored, c.audio), c.expected)
            << c.stored.value_or("<none>").toStdString() << " audio " << c.audio;
    }
}

TEST(NoteScreenRules, HeaderMenuPerState) {
    struct Case {
        const char *name;
        NoteState note;
        bool readable;
        bool busy;
        QStringList expected; // actions, "-" for a divider, "!" marks a disabled entry
    };
    const QStringList content{"copyText", "-", "regenerateTitle", "regenerateSummary", "-"};
    const QList<Case> cases = {
        {"open", {}, true, false, content + QStringList{"toggleLock", "-", "moveToTrash"}},
        {"openBusy", {}, true, true, content + QStringList{"!toggleLock", "-", "moveToTrash"}},
        {"unlockedHere", {0, {}, {}, true}, true, false, content + QStringList{"toggleLock", "-", "moveToTrash"}},
        // Nothing of a locked note's content is offered before the owner authenticates.
        {"locked", {0, {}, {}, true}, false, false, {"unlock", "-", "moveToTrash"}},
        {"lockedBusy", {0, {}, {}, true}, false, true, {"unlock", "-", "moveToTrash"}},
        {"trashed", {0, {}, {}, std::nullopt, true}, true, false, content + QStringList{"restore", "deletePermanently"}},
        {"audioWaitingForUpload",
         {30, QStringLiteral("a.m4a")},
         true,
         false,
         content + QStringList{"toggleLock", "-", "retryUpload", "moveToTrash"}},
        {"trashedAudioWaiting",
         {30, QStringLiteral("a.m4a"), {}, std::nullopt, true},
         true,
         false,
         content + QStringList{"retryUpload", "restore", "deletePermanently"}},
    };
    for (const Case &c : cases) {
        Note n;
        apply(n, c.note);
        QStringList got;
        for (const auto &entry : NoteScreenModel::menuFor(n, {c.readable, c.busy})) {
            got << (entry.kind == QStringLiteral("divider") ? QStringLiteral("-")
                                                            : (entry.enabled ? "" : "!") + entry.action);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(NoteScreenRules, CopyTextLeavesOutEmptyParts) {
    struct Case {
        QString title, summary, text, expected;
    };
    const QList<Case> cases = {
        {"T", "S", "B", "T\n\nS\n\nB"},
        {"T", "", "", "T"},
        {"", " ", "B", " \n\nB"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        Note n;
        n.setTitle(c.title);
        n.setSummary(c.summary);
        n.setText(c.text);
        EXPECT_EQ(NoteScreenModel::copyText(n), c.expected) << c.expected.toStdString();
    }
}

// What gives way as the note column narrows beside a side pane: the pane
// buttons' titles first, then the pane down to its narrowest, then the
// breadcrumb; without a pane the column is the whole page.
TEST(NoteScreenRules, SidePaneGivesWayAfterThePaneButtonTitles) {
    struct Case {
        const char *name;
        qreal page;
        bool pane;
        qreal need;
        qreal titles;
        NotePaneLayout::Arrangement expected;
    };
    const qreal breadcrumb = 40;
    const Case cases[] = {
        {"no pane", 959, false, 360, 130, {0, 959, true, 40}},
        {"no pane, narrow", 400, false, 360, 130, {0, 400, false, 40}},
        {"wide", 959, true, 360, 130, {350, 608, true, 40}},
        {"titles fit exactly", 841, true, 360, 130, {350, 490, true, 40}},
        {"titles short by one", 840, true, 360, 130, {350, 489, false, 40}},
        {"pane gives way for the row", 679, true, 357, 130, {321, 357, false, 40}},
        {"pane at its narrowest, breadcrumb gives way", 640, true, 357, 130, {300, 339, false, 22}},
        {"breadcrumb gone", 500, true, 357, 130, {300, 199, false, 0}},
        {"not laid out yet", 0, true, 357, 130, {300, 0, false, 0}},
        {"no width", std::numeric_limits<qreal>::quiet_NaN(), true, 357, 130, {300, 0, false, 0}},
    };
    for (const Case &c : cases) {
        const auto got = NotePaneLayout::arrange(c.page, c.pane, c.need, c.titles, breadcrumb);
        EXPECT_EQ(got, c.expected) << c.name << ": pane " << got.paneWidth << " column " << got.columnWidth
                                   << " titles " << got.paneTitles << " breadcrumb " << got.breadcrumbWidth;
    }

    // The row needs its insets, each item in whole pixels and a spacing between each two.
    EXPECT_EQ(NotePaneLayout::rowNeed({}), 48);
    EXPECT_EQ(NotePaneLayout::rowNeed({32}), 80);
    EXPECT_EQ(NotePaneLayout::rowNeed({32, 40.2, 0}), 48 + 32 + 41 + 12);
    EXPECT_EQ(NotePaneLayout::rowNeed({-5, std::numeric_limits<qreal>::infinity()}), 48 + 6);
}

// The full player bar drops its times before any button leaves it.
TEST(NoteScreenRules, PlayerTimesGiveWayOnANarrowBar) {
    // Insets 24, buttons 116 and 95, track 48 with margins 20, lead 8, two
    // times of at least 46, four spacings: 427.
    const QList<double> buttons{116, 95};
    struct Case {
        double bar;
        QList<double> times;
        bool fits;
    };
    const Case cases[] = {
        {760, {30, 30}, true},
        {427, {30, 30}, true},
        {426, {30, 30}, false},
        {427, {52, 30}, false}, // a longer time needs its own width
        {433, {52, 30}, true},
        {std::numeric_limits<double>::quiet_NaN(), {30, 30}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FloatingPlayerModel::timesFit(c.bar, buttons, c.times), c.fits)
            << c.bar << " " << c.times.first();
    }
}

class NoteScreenTest : public NoteScreenFixture {};

// The screen counts the header items it shows: a locked note's row has no
// pane or share buttons, so it needs less; the titles count only when shown.
TEST_F(NoteScreenTest, HeaderNeedCountsTheShownItems) {
    Note *talk = syncedNote(QStringLiteral("Talk"), 42);
    Note *secret = syncedNote(QStringLiteral("Secret"), 43);
    secret->setIsLocked(true);
    store->save();
    const QVariantMap widths{{"back", 32},       {"breadcrumb", 40}, {"chevron", 10},     {"lock", 14},
                             {"details", 16},    {"star", 32},       {"crafts", 38},      {"craftsTitle", 70},
                             {"askAI", 38},      {"askAITitle", 60}, {"share", 32},       {"menu", 32},
                             {"regenerating", 16}};
    // Readable: back, breadcrumb, chevron, title, spacer, star, two pane buttons, share, menu.
    const qreal readableNeed = 48 + 32 + 40 + 10 + 32 + 38 + 38 + 32 + 32 + 9 * 6;
    auto screen = open(talk);
    screen->setHeaderWidths(widths);
    screen->setPageWidth(readableNeed + 130);
    EXPECT_TRUE(screen->sidePaneTitles());
    screen->setPageWidth(readableNeed + 129);
    EXPECT_FALSE(screen->sidePaneTitles());
    EXPECT_EQ(screen->breadcrumbWidth(), 40);
    screen->setPageWidth(readableNeed - 1);
    EXPECT_EQ(screen->breadcrumbWidth(), 39);
    EXPECT_EQ(screen->sidePaneWidth(), 0);
    screen->toggleCraftsPane();
    screen->setPageWidth(readableNeed + 1 + 320);
    EXPECT_EQ(screen->sidePaneWidth(), 320);

    // Locked: back, breadcrumb, chevron, title, lock mark, spacer, star, menu.
    const qreal lockedNeed = 48 + 32 + 40 + 10 + 14 + 32 + 32 + 7 * 6;
    auto locked = open(secret);
    ASSERT_FALSE(locked->isReadable());
    locked->setHeaderWidths(widths);
    locked->setPageWidth(lockedNeed);
    EXPECT_EQ(locked->breadcrumbWidth(), 40);
    locked->setPageWidth(lockedNeed - 1);
    EXPECT_EQ(locked->breadcrumbWidth(), 39);
}

TEST_F(NoteScreenTest, SectionIsRememberedPerNoteAndTheScreenIsTracked) {
    Note *plan = syncedNote(QStringLiteral("Plan"), 42);
    Note *other = syncedNote(QStringLiteral("Other"), 43);
    {
        auto screen = open(plan);
        EXPECT_EQ(screen->selectedTab(), Tab::note);
        screen->selectTabAt(1);
        EXPECT_EQ(screen->selectedTab(), Tab::summary);
        screen->selectTab(int(Tab::transcript)); // not offered for a text note
        EXPECT_EQ(screen->selectedTab(), Tab::summary);
        screen->selectTabAt(5); // there is no sixth section
        EXPECT_EQ(screen->selectedTab(), Tab::summary);
    }
    const QString key = "mac.note.detail.tab." + plan->id().toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(screenDefaults.string(key), QStringLiteral("Summary"));
    EXPECT_EQ(open(plan)->selectedTab(), Tab::summary);
    EXPECT_EQ(open(other)->selectedTab(), Tab::note);
    ASSERT_FALSE(noteScreens.isEmpty());
    EXPECT_EQ(noteScreens.first(), (Screen{"NoteDetails", QVariantMap{{"type", "text"}}}));
}

TEST_F(NoteScreenTest, LockedNoteKeepsItsContentBehindTheLockUntilUnlocked) {
    Note *secret = syncedNote(QStringLiteral("Secret"), 42);
    secret->setIsLocked(true);
    store->save();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto screen = open(secret);
    ASSERT_FALSE(screen->isReadable());

    // Copy, share, the panes and typing do nothing while locked.
    screen->runMenuAction(QStringLiteral("copyText"));
    screen->toggleShare();
    screen->toggleCraftsPane();
    screen->toggleAskAIInspector();
    screen->editTitle(QStringLiteral("typed"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(screen->showingShare());
    EXPECT_FALSE(screen->showsInspector());
    EXPECT_FALSE(screen->showsShareButton() || screen->showsCraftsButton() || screen->showsAskAIButton());
    EXPECT_FALSE(keeper().draft(secret->id()));

    // A refused authentication leaves it locked; an accepted one opens it.
    unlocker.answer = false;
    screen->runMenuAction(QStringLiteral("unlock"));
    ASSERT_TRUE(waitUntil([&] { return unlocker.calls == 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isReadable());
    unlocker.answer = true;
    screen->runMenuAction(QStringLiteral("unlock"));
    ASSERT_TRUE(waitUntil([&] { return screen->isReadable(); }));
    EXPECT_TRUE(server.requests("PUT", "/api/v1/notes/update").isEmpty()); // opened, lock kept
    EXPECT_TRUE(secret->isLocked().value_or(false));

    screen->runMenuAction(QStringLiteral("copyText"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Secret\n\nA summary\n\nBody of Secret"));
}

TEST_F(NoteScreenTest, KeysStepTheAudioAndEscapeClosesThePaneFirst) {
    Note *talk = syncedNote(QStringLiteral("Talk"), 42);
    talk->setAudioLength(120);
    talk->setServerAudioUrl(QStringLiteral("https://example.test/a.m4a"));
    store->save();
    auto screen = open(talk, QStringLiteral("crafts"));
    QList<QObject *> backs;
    QObject::connect(screen.get(), &NoteScreenModel::backRequested, [&](QObject *n) { backs << n; });

    // Without a file or an address the player has nothing: the keys go on to the window.
    Note *silent = syncedNote(QStringLiteral("Silent"), 43);
    silent->setAudioLength(60);
    store->save();
    {
        auto unplayable = open(silent);
        EXPECT_FALSE(unplayable->handleKey(PlainKey::Space));
        EXPECT_FALSE(unplayable->handleKey(PlainKey::Right));
    }
    ASSERT_TRUE(screen->player()->isAvailable());
    ASSERT_NE(playback.last(), nullptr);
    playback.last()->report(5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->handleKey(PlainKey::Left));
    EXPECT_EQ(screen->player()->currentTime(), 0);
    EXPECT_TRUE(screen->handleKey(PlainKey::Right));
    EXPECT_EQ(screen->player()->currentTime(), 15);
    EXPECT_TRUE(screen->handleKey(PlainKey::Space));
    EXPECT_TRUE(playback.last()->playing);

    ASSERT_TRUE(waitUntil([&] { return screen->showsInspector(); }));
    EXPECT_TRUE(screen->handleKey(PlainKey::Escape));
    EXPECT_FALSE(screen->showsInspector());
    EXPECT_TRUE(backs.isEmpty());
    EXPECT_TRUE(screen->handleKey(PlainKey::Escape));
    EXPECT_EQ(backs, QList<QObject *>{talk});

    // Leaving stops the audio.
    screen->leave();
    EXPECT_FALSE(screen->player()->isPlaying());
}

TEST_F(NoteScreenTest, AskAIPaneFromTheRouteFollowsTheRemoteSwitch) {
    Note *plan = syncedNote(QStringLiteral("Plan"), 42);
    for (const auto &[value, opens] : QList<std::pair<std::optional<QString>, bool>>{
             {QStringLiteral("FALSE"), false}, {QStringLiteral("false "), true}, {std::nullopt, true}}) {
        askAISwitch = value;
        auto screen = open(plan, QStringLiteral("askAI"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return !model->isLoadingDetails(plan); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->activeInspector() == QStringLiteral("askAI"), opens)
            << value.value_or("<none>").toStdString();
    }
}

// ---- the draft autosave ------------------------------------------------------------

TEST_F(NoteScreenTest, TypingSendsOncePauseAfterTheLastKeystroke) {
    Note *plan = syncedNote(QStringLiteral("Plan"), 42);
    auto screen = open(plan);
    screen->editText(QStringLiteral("B"));
    pass(std::chrono::milliseconds(300));
    screen->editText(QStringLiteral("Bo"));
    pass(std::chrono::milliseconds(300));
    screen->editTitle(QStringLiteral("  Plan B  "));
    pass(std::chrono::milliseconds(650));
    EXPECT_TRUE(sentUpdates().isEmpty());
    pass(std::chrono::milliseconds(50));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(waitUntil([&] { return !keeper().draft(plan->id()); }))
        << model->actionError().value_or("-").toStdString() << " status "
        << int(keeper().draft(plan->id()) ? keeper().draft(plan->id())->status
                                          : NoteDraftKeeper::Status::editing);
    const auto sent = sentUpdates();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("title").toString(), QStringLiteral("Plan B"));
    EXPECT_EQ(sent[0].value("text").toString(), QStringLiteral("Bo"));
    EXPECT_EQ(plan->title(), QStringLiteral("Plan B"));
    EXPECT_EQ(screen->draftTitle(), QStringLiteral("Plan B")); // the stored answer re-seeds the field

    // Return (focus loss) sends at once and the pending pause sends nothing more.
    screen->setTitleFocused(true);
    screen->editTitle(QStringLiteral("Plan C"));
    screen->setTitleFocused(false);
    ASSERT_TRUE(waitUntil([&] { return sentUpdates().size() == 2 && !keeper().draft(plan->id()); }));
    pass(std::chrono::milliseconds(1000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sentUpdates().size(), 2);
}

TEST_F(NoteScreenTest, DraftSurvivesEachFailureUntilTheBackendTakesIt) {
    using namespace std::chrono_literals;
    enum class Recovery { none, idle, online, reopen };
    struct Case {
        const char *name;
        Answer answer;
        std::chrono::milliseconds busyFor;
        int requestsBeforeRecovery; // at least (a dropped connection is sent twice)
        NoteDraftKeeper::Status status; // after the first attempt
        Recovery recovery;
    };
    const QList<Case> cases = {
        {"busyWait", Answer::accept, 3000ms, 1, NoteDraftKeeper::Status::editing, Recovery::none},
        {"refusedWhileBusyTooLong", Answer::accept, 12000ms, 0, NoteDraftKeeper::Status::refused,
         Recovery::idle},
        {"serverRefusal", Answer::refuse, 0ms, 1, NoteDraftKeeper::Status::failed, Recovery::online},
        {"offline", Answer::drop, 0ms, 1, NoteDraftKeeper::Status::offline, Recovery::online},
        {"reopen", Answer::refuse, 0ms, 1, NoteDraftKeeper::Status::failed, Recovery::reopen},
    };
    qint64 serverID = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        updateAnswer = c.answer;
        Note *n = syncedNote(QString::fromLatin1(c.name), ++serverID);
        const QUuid id = n->id();
        auto screen = open(n);
        std::unique_ptr<Started<bool>> busy;
        if (c.busyFor.count() > 0) {
            busy = holdBusy(c.busyFor);
        }
        screen->editText(QStringLiteral("typed text"));
        pass(700ms); // the pause ends; the save waits while the model is busy
        if (c.busyFor.count() > 0) {
            EXPECT_TRUE(sentUpdates().isEmpty());
            pass(std::min(c.busyFor, 10000ms + 700ms));
        }
        ASSERT_TRUE(waitUntil([&] {
            const auto kept = keeper().draft(id);
            return int(sentUpdates().size()) >= c.requestsBeforeRecovery &&
                   (!kept || kept->status != NoteDraftKeeper::Status::saving);
        })) << sentUpdates().size() << " " << model->actionError().value_or("-").toStdString();
        if (c.requestsBeforeRecovery == 0) {
            EXPECT_TRUE(sentUpdates().isEmpty());
        }
        if (c.recovery == Recovery::none) {
            ASSERT_TRUE(waitUntil([&] { return !keeper().draft(id); }));
            EXPECT_EQ(n->text(), QStringLiteral("typed text"));
            if (busy) {
                driveUntil([&] { return busy->done(); });
            }
            continue;
        }
        ASSERT_TRUE(keeper().draft(id));
        EXPECT_EQ(keeper().draft(id)->status, c.status);
        EXPECT_EQ(keeper().draft(id)->text, QStringLiteral("typed text"));
        EXPECT_FALSE(screen->draftNotice().isEmpty());
        EXPECT_EQ(screen->draftText(), QStringLiteral("typed text"));
        EXPECT_EQ(n->text(), QStringLiteral("Body of ") + c.name);

        switch (c.recovery) {
        case Recovery::idle:
            updateAnswer = Answer::accept;
            ASSERT_TRUE(driveUntil([&] { return busy->done(); }));
            break;
        case Recovery::online:
            updateAnswer = Answer::accept;
            connectivity.setOnline(false);
            connectivity.setOnline(true);
            break;
        case Recovery::reopen: {
            // Leaving tries once more (refused again); the new page starts from the kept draft.
            screen->leave();
            ASSERT_TRUE(waitUntil([&] {
                return sentUpdates().size() >= 2 && keeper().draft(id) &&
                       keeper().draft(id)->status == NoteDraftKeeper::Status::failed;
            }));
            screen.reset();
            updateAnswer = Answer::accept;
            screen = open(n);
            EXPECT_EQ(screen->draftText(), QStringLiteral("typed text"));
            EXPECT_EQ(n->text(), QStringLiteral("Body of ") + c.name);
            break;
        }
        case Recovery::none:
            break;
        }
        ASSERT_TRUE(driveUntil([&] { return !keeper().draft(id); }));
        EXPECT_EQ(sentUpdates().last().value("text").toString(), QStringLiteral("typed text"));
        EXPECT_EQ(n->text(), QStringLiteral("typed text"));
        EXPECT_TRUE(screen->draftNotice().isEmpty());
    }
}

// Typing writes the settings file coalesced: at most once per
// writeInterval, never once per keystroke, and the last keystroke is on disk
// once that interval has passed (what a crash can lose). Leaving the note
// writes at once. The drafts are the account's ("mac.account.42.note_drafts"),
// kept under the note's server id.
TEST_F(NoteScreenTest, TypingWritesTheDraftsCoalescedWithTheAccountsData) {
    using namespace std::chrono_literals;
    Note *plan = syncedNote(QStringLiteral("Plan"), 42);
    const QString key = QStringLiteral("mac.account.42.note_drafts");
    int writes = 0;
    QObject counter;
    QObject::connect(&appDefaults, &Defaults::changed, &counter,
                     [&](const QString &changed) { writes += changed == key ? 1 : 0; });
    const auto storedText = [&]() -> QString {
        const QVariantMap drafts = appDefaults.dictionary(key).value_or(QVariantMap());
        return drafts.value(QStringLiteral("server:42")).toMap().value(QStringLiteral("text")).toString();
    };
    auto screen = open(plan);
    QString typed;
    for (int keystroke = 0; keystroke < 10; ++keystroke) {
        typed += QLatin1Char('a' + keystroke);
        screen->editText(typed);
        pass(60ms); // 0.6 s of typing, the save's pause never reached
    }
    EXPECT_LE(writes, 3) << "one write per interval, not one per keystroke";
    pass(NoteDraftKeeper::writeInterval);
    EXPECT_EQ(storedText(), typed) << "the last keystroke is kept once the interval has passed";
    const int settled = writes;

    updateAnswer = Answer::refuse;
    screen->editText(typed + QStringLiteral("!"));
    screen->leave();
    EXPECT_EQ(storedText(), typed + QStringLiteral("!")) << "leaving writes at once";
    EXPECT_EQ(writes, settled + 1);
    EXPECT_FALSE(appDefaults.contains(QStringLiteral("mac.note.drafts.42")));
    EXPECT_TRUE(screenDefaults.keys().filter(QStringLiteral("drafts")).isEmpty());
}

// Drafts kept by an earlier run or session go out once the library is open
// again, found by the note's server id also in a library downloaded afresh
// (where the note has a new local id); drafts an earlier version kept under
// "mac.note.drafts.<account>" by local id are taken over once. A kept draft
// whose note is not in the library waits until a refresh has completed.
TEST_F(NoteScreenTest, KeptDraftsGoOutOnceTheLibraryIsOpenAgain) {
    struct Case {
        const char *name;
        bool legacy;    // kept by an earlier version, by local id
        bool noteThere; // the note is in the library
    };
    const Case cases[] = {
        {"by server id, library downloaded afresh", false, true},
        {"earlier version's key", true, true},
        {"note gone from the library", false, false},
    };
    qint64 serverID = 500;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        appDefaults.remove(QStringLiteral("mac.account.42.note_drafts"));
        Note *n = syncedNote(QString::fromLatin1(c.name), ++serverID);
        const QVariantMap entry{{QStringLiteral("text"), QStringLiteral("kept text")},
                                {QStringLiteral("textEdited"), true},
                                {QStringLiteral("title"), QString()},
                                {QStringLiteral("titleEdited"), false},
                                {QStringLiteral("editAllowed"), true},
                                {QStringLiteral("status"), QStringLiteral("refused")}};
        if (c.legacy) {
            appDefaults.set(QStringLiteral("mac.note.drafts.42"),
                            QVariantMap{{n->id().toString(QUuid::WithoutBraces), entry}});
        } else {
            const QString missing = QString::number(serverID + 1000);
            appDefaults.set(
                QStringLiteral("mac.account.42.note_drafts"),
                QVariantMap{{QStringLiteral("server:") + (c.noteThere ? QString::number(serverID) : missing),
                             entry}});
        }

        makeRoot(); // the library opened again: a new home model and keeper
        if (!c.noteThere) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(appDefaults.contains(QStringLiteral("mac.account.42.note_drafts")))
                << "kept while the library may still bring the note";
            appear(); // a completed refresh without the note
            pass(NoteDraftKeeper::writeInterval);
            EXPECT_FALSE(appDefaults.contains(QStringLiteral("mac.account.42.note_drafts")));
            EXPECT_TRUE(sentUpdates().isEmpty());
            continue;
        }
        ASSERT_TRUE(driveUntil([&] { return !sentUpdates().isEmpty() && !keeper().draft(n->id()); }))
            << model->actionError().value_or("-").toStdString();
        EXPECT_EQ(sentUpdates().last().value("note_id").toVariant().toLongLong(), serverID);
        EXPECT_EQ(sentUpdates().last().value("text").toString(), QStringLiteral("kept text"));
        EXPECT_EQ(n->text(), QStringLiteral("kept text"));
        EXPECT_FALSE(appDefaults.contains(QStringLiteral("mac.note.drafts.42"))) << "taken over once";
        pass(NoteDraftKeeper::writeInterval);
        EXPECT_FALSE(appDefaults.contains(QStringLiteral("mac.account.42.note_drafts"))) << "sent, so gone";
    }
}

// The window's sync footer tells of an edit the backend has not taken: while
// it is typed and sent (also while a busy service makes it wait), and once
// it is kept for later; "up to date" only when the backend has it.
TEST_F(NoteScreenTest, TheSyncFooterCountsEditsTheBackendHasNotTaken) {
    using namespace std::chrono_literals;
    appear();
    ASSERT_FALSE(HasFatalFailure());
    SidebarModel &sidebar = *root->sidebar();
    Note *plan = syncedNote(QStringLiteral("Plan"), 42);
    EXPECT_EQ(sidebar.syncText(), QStringLiteral("Notes up to date"));
    bool unavailable = true;
    server.routeHandler("PUT", "/api/v1/notes/update", [&](const RecordedRequest &) {
        return unavailable
                   ? ScriptedResponse::json(503, "{}")
                   : envelope(
                         R"({"id":42,"title":"Plan B","text":"Body of Plan","isPinned":false,"isLocked":false})");
    });

    auto screen = open(plan);
    QSignalSpy footer(&sidebar, &SidebarModel::footerChanged);
    screen->editTitle(QStringLiteral("Plan B"));
    EXPECT_GE(footer.count(), 1);
    EXPECT_EQ(sidebar.syncText(), QStringLiteral("Saving changes…"));
    pass(700ms);
    ASSERT_TRUE(waitUntil([&] { return !sentUpdates().isEmpty() && clock.pendingSleeps() > 0; }));
    EXPECT_EQ(sidebar.syncText(), QStringLiteral("Saving changes…")) << "while the service makes it wait";
    EXPECT_EQ(sidebar.syncSymbol(), QStringLiteral("icloud.and.arrow.up"));

    // The waiting ends without an answer: the edit is kept for later.
    ASSERT_TRUE(driveUntil([&] {
        const auto kept = keeper().draft(plan->id());
        return kept && kept->status == NoteDraftKeeper::Status::failed;
    }));
    EXPECT_EQ(sidebar.syncText(), QStringLiteral("1 change not sent yet"));
    EXPECT_EQ(sidebar.syncSymbol(), QStringLiteral("icloud"));

    // The backend takes it once the network comes back.
    unavailable = false;
    connectivity.setOnline(false);
    connectivity.setOnline(true);
    ASSERT_TRUE(driveUntil([&] { return !keeper().draft(plan->id()); }));
    EXPECT_EQ(plan->title(), QStringLiteral("Plan B"));
    EXPECT_EQ(sidebar.syncText(), QStringLiteral("Notes up to date"));
}

TEST_F(NoteScreenTest, SaveSendsOnlyTheEditedFieldReadAfterTheBusyWait) {
    using namespace std::chrono_literals;
    Note *plan = syncedNote(QStringLiteral("Plan"), 42);
    auto screen = open(plan);
    auto busy = holdBusy(2000ms);
    screen->editTitle(QStringLiteral("Plan (mine)"));
    pass(700ms);
    // Another device's body arrives while the save waits.
    plan->setText(QStringLiteral("newer body from the phone"));
    store->save();
    EXPECT_EQ(screen->draftText(), QStringLiteral("newer body from the phone"));
    pass(1500ms);
    ASSERT_TRUE(driveUntil([&] { return !keeper().draft(plan->id()) && busy->done(); }));
    const auto sent = sentUpdates();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("title").toString(), QStringLiteral("Plan (mine)"));
    EXPECT_EQ(sent[0].value("text").toString(), QStringLiteral("newer body from the phone"));
}

TEST_F(NoteScreenTest, LeavingAnUnlockedNoteStillSavesItsLastEdit) {
    Note *secret = syncedNote(QStringLiteral("Secret"), 42);
    secret->setIsLocked(true);
    store->save();
    Note *other = syncedNote(QStringLiteral("Other"), 43);
    auto screen = open(secret);
    screen->unlock();
    ASSERT_TRUE(waitUntil([&] { return screen->isReadable(); }));

    screen->editText(QStringLiteral("secret edit"));
    // Leaving 0.2 s after the keystroke while a refresh-like change runs; the
    // window selects another note, which forgets the unlock before the save
    // gets its turn.
    pass(std::chrono::milliseconds(200));
    auto busy = holdBusy(std::chrono::milliseconds(1000));
    screen->leave();
    screen.reset();
    model->selectNote(other);
    ASSERT_FALSE(model->unlockedNoteID());
    ASSERT_TRUE(driveUntil([&] { return !keeper().draft(secret->id()) && busy->done(); }));
    ASSERT_EQ(sentUpdates().size(), 1);
    EXPECT_EQ(sentUpdates()[0].value("text").toString(), QStringLiteral("secret edit"));
}

TEST_F(NoteScreenTest, LateBackFromRestoreLeavesThePageOpenedSince) {
    server.route("PUT", "/api/v1/notes/update",
                 ScriptedResponse::json(200, R"({"status_code":200,"success":true,"message":"ok","errors":[],"data":null})"));
    Note *trashed = syncedNote(QStringLiteral("Old"), 42);
    trashed->setIsTrashed(true);
    store->save();
    Note *fresh = syncedNote(QStringLiteral("Fresh"), 43);
    root->open(trashed);
    ASSERT_TRUE(waitUntil([&] { return root->currentNote() == trashed; }));
    auto screen = open(trashed);
    QObject::connect(screen.get(), &NoteScreenModel::backRequested, root.get(), &RootViewModel::backFrom);

    screen->runMenuAction(QStringLiteral("restore"));
    // The user opens another note before the restore has finished.
    root->open(fresh);
    ASSERT_TRUE(waitUntil([&] { return root->currentNote() == fresh; }));
    ASSERT_TRUE(driveUntil([&] { return !trashed->isTrashed().value_or(false) && !model->isMutating(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(root->currentNote(), fresh);
    ASSERT_EQ(root->path().size(), 1);
    EXPECT_EQ(root->path().first().noteID, fresh->id());
}

} // namespace

// A copy shows its copied look until 1.5 s after the last copy on the page:
// a second copy moves the look at once and restarts the wait, so the first
// copy's reset clears nothing; a page that goes keeps what it showed.
TEST_F(NoteScreenTest, CopiedLookLastsUntilAfterTheLastCopy) {
    using namespace std::chrono_literals;
    Note *talk = syncedNote(QStringLiteral("Talk"), 42);
    auto screen = open(talk);
    QSignalSpy looks(screen.get(), &NoteScreenModel::copyFeedbackChanged);
    screen->showCopied(QStringLiteral("summary"));
    EXPECT_EQ(screen->copiedItemID(), QStringLiteral("summary"));
    pass(1000ms);
    screen->showCopied(QStringLiteral("transcript-3"));
    EXPECT_EQ(screen->copiedItemID(), QStringLiteral("transcript-3"));
    pass(1000ms);
    EXPECT_EQ(screen->copiedItemID(), QStringLiteral("transcript-3")) << "the first copy's reset cleared it";
    pass(600ms);
    EXPECT_EQ(screen->copiedItemID(), QString());
    EXPECT_EQ(looks.count(), 3);

    screen->showCopied(QStringLiteral("summary"));
    screen->leave();
    pass(2000ms);
    EXPECT_EQ(screen->copiedItemID(), QStringLiteral("summary"));
    screen->showCopied(QStringLiteral("transcript-1")); // a page that went shows no new copy
    EXPECT_EQ(screen->copiedItemID(), QStringLiteral("summary"));
}
