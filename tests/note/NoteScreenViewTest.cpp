// The note screen in the real root view: opening a note shows its page,
// typing reaches the backend also across an offline spell and leaving the
// note, the header's menu and the presentations open, and each state is
// pictured in light and dark under build/screens/note/.

#include "NoteScreenFixture.h"

#include "AskAIResponses.h"
#include "FrameCounter.h"
#include "LiveObjects.h"
#include "MarkupProbe.h"
#include "QmlHarness.h"
#include "ask_ai/AIRepository.h"
#include "ask_ai/AskAIScreens.h"
#include "library/AIConversation.h"
#include "library/Craft.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"
#include "library/wire/SegmentDTO.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "services/AnalyticsEvent.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <iostream>

// Drives the app's real root view in a test window and checks what a user would see on the note
// page. A test fills the fixture's library with notes, calls load() to build a new root and
// window, opens a note through the root, and then acts by mouse, keyboard or the page's model.
// Since bindings, layouts and popups settle later, results are polled with waitUntil() instead of
// being read at once. The root, window, colour scheme and collected QML warnings are shared state
// that load() renews, so pointers taken from an earlier window end with it. The plugins are
// imported here because statically linked QML modules are only registered when something refers to
// them.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NotePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_StudyPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AskAIPlugin)

namespace {

// Adds a window, a theme and item lookup by objectName to the note screen fixture. The window is
// not made by the constructor: harness is null until load() has run, and the lookup helpers use it
// unchecked, so load() comes before them in every test.
class NoteScreenViewTest : public NoteScreenFixture {
protected:
    // The theme member is already built when this body runs, so its address can be shared. The
    // note route is registered here, before a root view exists that could be asked to open a note.
    NoteScreenViewTest() {
        Theme::setShared(&theme);
        routes.add(QStringLiteral("note"), QUrl(QStringLiteral("qrc:/Corvane/Note/qml/NoteRoute.qml")));
    }
    // The order matters: the window goes first, while the theme and the models its items are bound
    // to still exist. The shared pointers are cleared next, because the members they lead to are
    // destroyed right after this body.
    ~NoteScreenViewTest() override {
        harness.reset();
        NoteScreenModel::setDefaultDependencies({});
        Theme::setShared(nullptr);
    }

    // Builds root, models and window anew, so a test can call it once per colour scheme or window
    // size. It returns null after recording a failure when the view did not load, which is why
    // callers wrap it in ASSERT_NE.
    QObject *load(bool dark, QSize size = QSize(1200, 760)) {
        // The old view was handed a raw pointer to the old root, so the window is taken down
        // before makeRoot() runs.
        harness.reset();
        warnings.clear();
        // The choice is written to the defaults before theme.refresh(), so that the refresh finds
        // it. The scheme string beside it only names the picture files.
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        makeRoot();
        keeper();
        // The tests never build the page's model themselves, they read it back through page(). The
        // services it works with therefore have to be in place before the view is loaded.
        NoteScreenModel::setDefaultDependencies(screenDependencies());
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        // Collecting starts before the load, so warnings from creating the root view count as well
        // as those from later actions.
        harness->collectWarnings(warnings);
        QObject *view =
            harness->load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                          {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}}, size);
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    // Finds an item that has to be there. A missing one is recorded as a failure without stopping
    // the test, and null is returned, so a caller that uses the result directly needs an assertion
    // of its own; click() has one.
    QQuickItem *item(const char *name) const {
        QQuickItem *found = harness->findVisual(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The quiet counterpart of item(): an absent item is simply not shown, which makes it fit for
    // polling. Visibility here includes that of the parents, but not the position, so an item
    // scrolled out of sight still counts as shown.
    bool shown(const char *name) const {
        QQuickItem *found = harness->findVisual(QString::fromLatin1(name));
        return found && found->isVisible();
    }
    // A popup (sheet, alert, popover) by objectName is open.
    bool popupShown(const char *name) const {
        // A Qt Quick popup is a QObject and not an item, so the search goes by object. If the
        // harness finds none, the children of the note page are searched as well.
        QObject *found = harness->find<QObject>(QString::fromLatin1(name));
        if (QQuickItem *pageItem = harness->findVisual(QStringLiteral("mac.note.detail")); !found && pageItem) {
            found = pageItem->findChild<QObject *>(QString::fromLatin1(name));
        }
        // Read as a property, since the popup's C++ class is not public in Qt. A popup that was
        // never made counts as closed.
        return found && found->property("visible").toBool();
    }
    // The model behind the note page on screen, or null when no note page exists; the tests use
    // that null to tell that a note was left. The model goes with its page, so ask again after
    // moving to another note.
    NoteScreenModel *page() const {
        QQuickItem *found = harness->findVisual(QStringLiteral("mac.note.detail"));
        return found ? found->property("screen").value<NoteScreenModel *>() : nullptr;
    }
    // Lets the window lay out and draw what changed (a new page's layouts
    // settle in the frame after it is made), as before any click of a user.
    void settle() {
        // The spy is connected before the update is requested, so the frame that answers the
        // request cannot be missed. Without the request an unchanged window might draw nothing and
        // the wait would run out.
        QSignalSpy drawn(harness->window(), &QQuickWindow::frameSwapped);
        harness->window()->update();
        ASSERT_TRUE(waitUntil([&] { return drawn.count() > 0; }));
    }
    // Sends a real mouse click to the window at the item's centre, so whatever lies on top at that
    // point receives it. An item of 40 by 20 at scene position 100, 50 is clicked at 120, 60. The
    // position is worked out after settle(), because a layout still moving would put the click
    // beside the item.
    void click(QQuickItem *target) {
        settle();
        ASSERT_NE(target, nullptr);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    // Waits for the page of this very note, not just for some page, so it also works while another
    // note is open. A failed assertion in here ends only the helper; the test that called it goes
    // on.
    void openNote(Note *n) {
        root->open(n);
        ASSERT_TRUE(waitUntil([&] { return page() && page()->note() == n; }));
    }
    // The pause gives transitions time to finish before the grab. The state "locked" in the dark
    // scheme is saved under note/note-locked-dark, so a state name has to be unique among the
    // tests or a later picture takes the place of an earlier one.
    void picture(const QString &state) {
        QTest::qWait(300);
        const QString path = harness->grab(QStringLiteral("note/note-") + state + '-' + scheme);
        EXPECT_FALSE(path.isEmpty()) << state.toStdString();
    }

    // The Ask AI pane's model over the local server; undone when the guard goes.
    [[nodiscard]] auto askAIDefaults(AIRepository &repository) {
        // The dependencies point to the caller's repository and to fixture members, and they are
        // set as process-wide defaults. The repository must therefore outlive the returned guard,
        // so callers declare it first. Dropping the guard at once would also drop the defaults at
        // once, hence nodiscard.
        AskAIScreenDependencies deps;
        deps.context = context.get();
        deps.repository = &repository;
        // Each call inserts a new conversation with a fresh local id and does not look for one
        // with the same server id. The creation time is fixed, so it does not depend on the day of
        // the run.
        deps.upsert = [](StoreContext &into, const AIConversationItem &item) {
            auto *made = new AIConversation;
            made->setId(QUuid::createUuid());
            made->setServerId(item.id);
            made->setTitle(item.title);
            made->setCreatedAt(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
            into.insert(made);
            into.save();
        };
        deps.chat.clock = &clock;
        // Tracking, copying, opening links and the account callbacks do nothing here, so the pane
        // reaches neither the desktop's clipboard nor a browser while it is tested.
        deps.chat.track = [](const AnalyticsEvent &) {};
        deps.chat.postAccountChanged = [] {};
        deps.connectivity = &connectivity;
        deps.timeZone = QTimeZone::utc();
        deps.copyText = [](const QString &) {};
        deps.openUrl = [](const QUrl &) {};
        deps.sessionExpired = [] {};
        AskAIScreens::setDefaults(deps);
        return qScopeGuard([] { AskAIScreens::setDefaults({}); });
    }

    // These two are declared before the theme because the theme is given their addresses: members
    // are built in this order and destroyed in reverse, so both outlive it.
    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    // Filled by the harness while the window lives and emptied by load(), so a check at the end of
    // a round speaks only of that round's window.
    QStringList warnings;
    QString scheme;
};

// Follows one edit through its whole life: typed, kept as a draft when the save fails, still kept
// after the page is closed, and sent once the connection returns. The keeper is asked by note id,
// not through the page, so the draft can be checked when no page is left.
TEST_F(NoteScreenViewTest, TypedTextReachesTheServerAfterGoingOfflineAndLeavingTheNote) {
    Note *plan = syncedNote(QStringLiteral("Launch plan"), 42);
    ASSERT_NE(load(false), nullptr);
    openNote(plan);
    NoteScreenModel *first = page();
    // This note has no audio and opens on its text; the audio note in the test of all states opens
    // on its summary.
    EXPECT_EQ(first->selectedTab(), NoteDetailTab::note);

    // The same note keeps its page while the window changes around it.
    model->setSearchText(QStringLiteral("x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page(), first);

    updateAnswer = Answer::drop; // the server cannot be reached
    QQuickItem *editor = item("noteBodyEditor");
    click(editor);
    ASSERT_TRUE(editor->hasActiveFocus());
    // Ctrl+End puts the cursor behind the existing text whatever spot the click hit, so the typed
    // words are appended and the expected text is known exactly.
    QTest::keyClick(harness->window(), Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : QStringLiteral(" and more")) {
        QTest::keyClick(harness->window(), c.toLatin1());
    }
    // The page's draft holds the new text as soon as the keys are handled, before any save has
    // been tried.
    EXPECT_EQ(first->draftText(), QStringLiteral("Body of Launch plan and more"));
    pass(std::chrono::milliseconds(700));
    // A draft that is not there yet counts as not ready, so the wait goes on. On failure the
    // message gives the draft's status, or -1 for no draft, then the number of updates sent and
    // the model's error.
    ASSERT_TRUE(driveUntil([&] {
        const auto kept = keeper().draft(plan->id());
        return kept && kept->status == NoteDraftKeeper::Status::offline;
    })) << (keeper().draft(plan->id()) ? int(keeper().draft(plan->id())->status) : -1) << " " << sentUpdates().size()
        << " " << model->actionError().value_or("-").toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown("noteDraftNotice"); }));
    // The window reports the failed save in its own alert; the page keeps its notice.
    ASSERT_TRUE(root->actionErrorVisible());
    ASSERT_TRUE(waitUntil([&] { return popupShown("actionErrorAlert"); }));
    // The alert only borrows the keyboard: the editor is not left, so the
    // same text is not sent again behind it, and the editor has the keys
    // once the alert is dismissed.
    const qsizetype sent = sentUpdates().size();
    root->dismissActionError();
    ASSERT_TRUE(waitUntil([&] { return !popupShown("actionErrorAlert"); }));
    ASSERT_TRUE(waitUntil([&] { return editor->hasActiveFocus(); }));
    // Counted only after the editor has its focus back, so an update set off by losing or
    // regaining the focus would show up as a higher number.
    EXPECT_EQ(sentUpdates().size(), sent);
    EXPECT_FALSE(root->actionErrorVisible());
    picture(QStringLiteral("editing-unsaved-draft"));

    // Leave the note while offline: the page goes, the draft stays.
    click(item("noteBackButton"));
    ASSERT_TRUE(waitUntil([&] { return !page(); }));
    // The note itself still has its old text: the unsent words live only in the draft until the
    // server has accepted them.
    EXPECT_EQ(plan->text(), QStringLiteral("Body of Launch plan"));

    // The server has to accept updates again before the connection changes, otherwise the retry
    // would meet the same dropped answer.
    updateAnswer = Answer::accept;
    // Until now only the answers were dropped and connectivity was never switched off by this
    // test. Going offline and back gives a real change to online, which setting it to true alone
    // would not.
    connectivity.setOnline(false);
    connectivity.setOnline(true);
    // The draft is removed once its text has been saved. Waiting for the idle model as well makes
    // sure that the update read next is the last one.
    ASSERT_TRUE(driveUntil([&] { return !keeper().draft(plan->id()) && model->isIdle(); }));
    EXPECT_EQ(sentUpdates().last().value("text").toString(), QStringLiteral("Body of Launch plan and more"));
    EXPECT_EQ(plan->text(), QStringLiteral("Body of Launch plan and more"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Opening notes and going back, again and again, leaves nothing behind: each
// page's items, models and helpers go with it (what JavaScript still holds is
// collected first, as the engine does by itself).
TEST_F(NoteScreenViewTest, OpeningAndLeavingNotesLeavesNoObjectsBehind) {
    // One audio note and one plain note are opened in turn, so the pages with and without a player
    // and transcript are both made and destroyed.
    Note *talk = syncedNote(QStringLiteral("Quarterly review"), 42);
    talk->setAudioLength(1865);
    talk->setServerAudioUrl(QStringLiteral("https://example.test/review.m4a"));
    talk->setTranscriptionJson(QStringLiteral("[]"));
    Note *plan = syncedNote(QStringLiteral("Launch plan"), 43);
    ASSERT_NE(load(false), nullptr);
    LiveObjects objects;
    const auto cycles = [&](int times) {
        // Even rounds open the audio note and odd rounds the plain one: 6 rounds open each three
        // times, 20 rounds ten times.
        for (int i = 0; i < times; ++i) {
            openNote(i % 2 ? plan : talk);
            QQuickItem *back = item("noteBackButton");
            ASSERT_NE(back, nullptr);
            click(back);
            ASSERT_TRUE(waitUntil([&] { return !page(); }));
        }
        // Several rounds are needed because deleting one batch of objects can release others.
        // Deferred deletions are sent by hand, since processEvents() alone does not carry them out
        // when called outside a running event loop.
        for (int round = 0; round < 3; ++round) {
            harness->engine().collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    // These first openings let everything that is made once and then kept, such as loaded
    // components, come into being before the count that serves as the baseline.
    cycles(6);
    const qint64 settled = objects.count();
    cycles(20);
    // A request still on its way when the count settled may end meanwhile;
    // what stays behind is counted as growth.
    EXPECT_LE(objects.count() - settled, 0) << "objects left by 20 openings";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Takes one window per scheme through the page's states in a fixed order. Each menu, sheet,
// popover or alert is closed and waited for before the next step, because one left open would
// receive the clicks and keys meant for the page.
TEST_F(NoteScreenViewTest, EveryStateInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        clearLibrary();
        Note *talk = syncedNote(QStringLiteral("Quarterly review with the design team"), 42);
        talk->setAudioLength(1865);
        talk->setServerAudioUrl(QStringLiteral("https://example.test/review.m4a"));
        talk->setTranscriptionJson(QStringLiteral("[]"));
        auto *craft = new Craft;
        craft->setId(QUuid::createUuid());
        craft->setCraftType(QStringLiteral("outline"));
        craft->setCraftText(QStringLiteral("1. Goals"));
        craft->setTimestamp(clock.now());
        talk->appendCraft(craft);
        // The quiz holds exactly one question, which is what the "1 question" on its card is
        // checked against further down.
        auto *quiz = new Craft;
        quiz->setId(QUuid::createUuid());
        quiz->setCraftType(QStringLiteral("quiz"));
        quiz->setCraftText(QStringLiteral(
            R"({"questions":[{"question":"Capital of France?","options":[{"id":"a","text":"Paris"},{"id":"b","text":"Rome"}],"correctOptionId":"a"}]})"));
        quiz->setTimestamp(clock.now());
        talk->appendCraft(quiz);
        Note *secret = syncedNote(QStringLiteral("Salary notes"), 43);
        secret->setIsLocked(true);
        Note *old = syncedNote(QStringLiteral("Old draft"), 44);
        old->setIsTrashed(true);
        // The crafts and the locked and trashed marks were set after the notes were made, so they
        // are saved before the window is loaded.
        store->save();
        ASSERT_NE(load(dark), nullptr);

        // A note with audio and a summary opens on the summary with the player.
        openNote(talk);
        EXPECT_EQ(page()->selectedTab(), NoteDetailTab::summary);
        EXPECT_TRUE(shown("noteFloatingPlayer"));
        EXPECT_TRUE(shown("noteSummaryTab"));
        picture(QStringLiteral("audio-with-summary"));

        // The tabs that scroll their own list get the page's height, and the crafts tab shows its crafts.
        for (const auto &[tab, name] : {std::pair{NoteDetailTab::crafts, "noteCraftsTab"},
                                        std::pair{NoteDetailTab::tasks, "noteTasksTab"},
                                        std::pair{NoteDetailTab::attachments, "noteAttachmentsTab"}}) {
            SCOPED_TRACE(name);
            page()->selectTab(tab);
            ASSERT_TRUE(waitUntil([&] { return shown(name); }));
            // Being visible says nothing about size: a list that scrolls itself and is given no
            // height would still count as shown. The lower bound shows that the tab really fills a
            // good part of the page.
            EXPECT_GE(harness->findVisual(QString::fromLatin1(name))->height(), 320);
        }
        // The loop ended on the attachments tab, so the crafts tab has to be chosen again for what
        // follows.
        page()->selectTab(NoteDetailTab::crafts);
        ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsTab"); }));
        EXPECT_TRUE(waitUntil([&] { return shown("craftCard_outline"); }));
        picture(QStringLiteral("crafts-tab"));
        // The quiz shows its study card with its count; its start button opens the study sheet.
        QQuickItem *quizCard = nullptr;
        // The note has two crafts and the card's name carries its row, so the quiz may be at row 0
        // or 1. A card that exists but is hidden is passed over.
        for (int row = 0; row < 2 && !quizCard; ++row) {
            QQuickItem *found = harness->findVisual(QStringLiteral("studyCraftCard_%1").arg(row));
            quizCard = found && found->isVisible() ? found : nullptr;
        }
        ASSERT_NE(quizCard, nullptr);
        EXPECT_EQ(quizCard->findChild<QQuickItem *>(QStringLiteral("studyCardSubtitle"))->property("text").toString(),
                  QStringLiteral("1 question"));
        // The button is looked up inside the quiz's card, because its name does not tell which
        // card it belongs to.
        click(quizCard->findChild<QQuickItem *>(QStringLiteral("studyCardStartButton")));
        ASSERT_TRUE(waitUntil([&] { return popupShown("studyCraftSheet"); }));
        // Study crafts have a sheet of their own, so the selection that the plain craft sheet
        // works from stays empty.
        EXPECT_EQ(page()->selectedCraftObject(), nullptr);
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        // Both are awaited, the model letting go of the sheet and the popup being gone, since the
        // popup may still be closing when the model is done.
        ASSERT_TRUE(waitUntil([&] { return page()->studySheet() == nullptr && !popupShown("studyCraftSheet"); }));
        page()->selectTab(NoteDetailTab::summary);

        // The actions menu.
        click(item("noteMenuButton"));
        // The copy entry stands for the whole menu: it is shown exactly while the menu is open.
        // The message adds the warnings and the model's error, as an alert in front of the page
        // would swallow the click.
        ASSERT_TRUE(waitUntil([&] { return shown("noteMenu-copyText"); }))
            << warnings.join('\n').toStdString() << model->actionError().value_or("-").toStdString()
            << root->actionErrorVisible();
        picture(QStringLiteral("actions-menu-open"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !shown("noteMenu-copyText"); }));

        // The crafts pane and a craft's sheet; Escape closes the sheet, then the pane.
        click(item("noteCraftsButton"));
        ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsSidePane"); }));
        picture(QStringLiteral("crafts-pane"));
        page()->openCraft(craft);
        ASSERT_TRUE(waitUntil([&] { return popupShown("craftDetailSheet"); }));
        picture(QStringLiteral("craft-sheet"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !page()->selectedCraftObject() && !popupShown("craftDetailSheet"); }));
        // A quiz opens in the study sheet, a plain craft never does; Escape closes it.
        page()->openStudyCraft(craft);
        // The outline is passed on to the same selection that openCraft() uses and so ends up in
        // the plain craft sheet. That sheet is closed through the model this time, not with
        // Escape.
        ASSERT_TRUE(waitUntil([&] { return page()->selectedCraftObject() == craft; }));
        EXPECT_EQ(page()->studySheet(), nullptr);
        page()->closeCraft();
        ASSERT_TRUE(waitUntil([&] { return !popupShown("craftDetailSheet"); }));
        page()->openStudyCraft(quiz);
        ASSERT_TRUE(waitUntil([&] { return popupShown("studyCraftSheet"); }));
        EXPECT_EQ(page()->selectedCraftObject(), nullptr);
        picture(QStringLiteral("study-sheet"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return page()->studySheet() == nullptr && !popupShown("studyCraftSheet"); }));
        click(item("noteShareButton"));
        ASSERT_TRUE(waitUntil([&] { return popupShown("noteSharePopover"); }));
        picture(QStringLiteral("share-popover"));
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !page()->showingShare() && !popupShown("noteSharePopover"); }));

        // The tools' error alert.
        page()->tools()->setErrorMessage(QStringLiteral("The craft couldn’t be made. Try again."));
        // The alert depends on the message alone, so setting the text is enough and no request has
        // to fail for it. Confirming has to empty the message again.
        ASSERT_TRUE(waitUntil([&] { return popupShown("noteToolsErrorAlert"); }));
        picture(QStringLiteral("tools-error-alert"));
        click(item("alertConfirm"));
        ASSERT_TRUE(waitUntil([&] { return page()->tools()->errorMessage().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return !popupShown("noteToolsErrorAlert"); }));

        // A locked note: header and locked state only.
        root->back();
        openNote(secret);
        model->clearUnlockedNote(); // as when the window was left
        ASSERT_TRUE(waitUntil([&] { return shown("noteLockedState"); }));
        // The section area and the share button must be gone together, as either one would give
        // access to the content of a locked note.
        EXPECT_FALSE(shown("noteSectionArea"));
        EXPECT_FALSE(shown("noteShareButton"));
        picture(QStringLiteral("locked"));
        // The action on the locked state opens the note in place: the page stays and its section
        // area returns.
        click(item("noteLockedStateAction"));
        ASSERT_TRUE(waitUntil([&] { return shown("noteSectionArea"); }));

        // A note in the trash and its delete alert.
        root->back();
        openNote(old);
        EXPECT_TRUE(shown("noteTitleText"));
        // The action is run by its id without opening the menu, and it only asks for confirmation.
        // Cancelling takes back the question, so the note is still there afterwards.
        page()->runMenuAction(QStringLiteral("deletePermanently"));
        ASSERT_TRUE(waitUntil([&] { return popupShown("notePermanentDeleteAlert"); }));
        picture(QStringLiteral("delete-permanently-alert"));
        click(item("alertCancel"));
        ASSERT_TRUE(waitUntil([&] { return !page()->confirmPermanentDelete(); }));

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        // The page is left before the next round, because that round begins with clearLibrary()
        // while this window still exists, and an open page would be showing a note that is being
        // removed.
        root->back();
        QCoreApplication::processEvents();
    }
}

// With a side pane open in a narrow window the section tabs are wider than
// the column: the bar stays inside the column, scrolls, and keeps the
// selected tab in view, so every tab can be reached and chosen.
// Every text of a note that looks like markup (title, tag, summary,
// transcript, tasks, crafts, study questions, file names) is shown as written
// on each tab and in the study sheet, and none of its images is fetched.
// An audio note with a long transcript, a task, a craft and a file: on each
// tab, once the tab is laid out, the screen draws nothing more.
TEST_F(NoteScreenViewTest, EachTabAtRestDrawsNoFrame) {
    clearLibrary();
    Note *talk = syncedNote(QStringLiteral("Quarterly review with the design team"), 42);
    talk->setAudioLength(3 * 3600);
    talk->setServerAudioUrl(QStringLiteral("https://example.test/review.m4a"));
    QList<SegmentDTO> segments;
    // The passages cover the whole recording: 3000 of them at 3.6 s apart make 10800 s, the three
    // hours set above, and the last one starts at 10796.40. The speaker number is the index modulo
    // 4, so the four labels from Speaker 0 to Speaker 3 take turns.
    for (int i = 0; i < 3000; ++i) {
        SegmentDTO segment;
        segment.segmentIndex = i;
        segment.startTime = QString::number(i * 3.6, 'f', 2);
        segment.speakerLabel = QStringLiteral("Speaker %1").arg(i % 4);
        segment.text =
            QStringLiteral("Passage %1 of the review, long enough to wrap once or twice in the tab.").arg(i);
        segments.append(segment);
    }
    talk->setTranscriptionJson(SegmentDTO::transcriptJson(segments));
    task(talk, QStringLiteral("Send the deck"), 1)->setServerTaskId(QStringLiteral("7"));
    // The craft and the file, like the task above, give their tabs real rows to draw, so the tabs
    // are not measured in their empty state.
    auto *craft = new Craft;
    craft->setId(QUuid::createUuid());
    craft->setCraftType(QStringLiteral("outline"));
    craft->setCraftText(QStringLiteral("1. Goals"));
    craft->setTimestamp(clock.now());
    talk->appendCraft(craft);
    auto *file = new NoteAttachment;
    file->setId(QUuid::createUuid());
    file->setFileName(QStringLiteral("deck.pdf"));
    file->setMimeType(QStringLiteral("application/pdf"));
    file->setFileSize(1000);
    file->setCreatedAt(clock.now());
    talk->appendAttachment(file);
    store->save();
    ASSERT_NE(load(false), nullptr);
    FrameCounter frames(harness->window());
    openNote(talk);

    const QVariantList tabs = page()->tabs();
    // Guards the loop below: with an empty list of tabs it would check nothing and still pass.
    ASSERT_GE(tabs.size(), 5);
    for (int position = 0; position < tabs.size(); ++position) {
        SCOPED_TRACE(tabs.at(position).toMap().value(QStringLiteral("name")).toString().toStdString());
        // Changing the tab draws frames of its own, so the counter first waits until drawing has
        // stopped. From then on not one frame is allowed; an animation left running or a layout
        // that keeps changing itself would be caught here.
        page()->selectTabAt(position);
        frames.waitForRest();
        EXPECT_EQ(frames.framesDuring(), 0);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(NoteScreenViewTest, DataThatLooksLikeMarkupIsShownAsWritten) {
    MarkupProbe probe;
    // The same field name is used to fill the note and later to look for the text on screen, so
    // the probe has to give the same text for the same name every time.
    const auto data = [&](const char *field) {
        return probe.text(QString::fromLatin1(field));
    };
    clearLibrary();
    Note *shownNote = syncedNote(data("title"), 42);
    shownNote->setTagName(data("tag"));
    shownNote->setSummary(data("summary"));
    SegmentDTO passage;
    passage.segmentIndex = 0;
    passage.startTime = QStringLiteral("0");
    passage.speakerLabel = data("speaker");
    passage.text = data("passage");
    shownNote->setTranscriptionJson(SegmentDTO::transcriptJson({passage}));
    shownNote->setAudioLength(65);
    shownNote->setServerAudioUrl(QStringLiteral("https://example.test/probe.m4a"));
    task(shownNote, data("task"), 1)->setServerTaskId(QStringLiteral("7"));
    const auto addCraft = [&](const QString &type, const QString &text) {
        auto *craft = new Craft;
        craft->setId(QUuid::createUuid());
        craft->setCraftType(type);
        craft->setCraftText(text);
        craft->setTimestamp(clock.now());
        shownNote->appendCraft(craft);
    };
    // Here even the type of the craft is probe text, so the crafts tab has to show a type it
    // cannot know.
    addCraft(data("craftType"), data("craftText"));
    // The quiz is put together as JSON values instead of a string, so quotes or backslashes in the
    // probe texts are escaped and the craft still parses as a quiz.
    const QJsonObject question{{"question", data("question")},
                               {"options", QJsonArray{QJsonObject{{"id", "a"}, {"text", data("optionA")}},
                                                      QJsonObject{{"id", "b"}, {"text", data("optionB")}}}},
                               {"correctOptionId", "a"}};
    addCraft(QStringLiteral("quiz"),
             QString::fromUtf8(QJsonDocument(QJsonObject{{"questions", QJsonArray{question}}}).toJson()));
    auto *file = new NoteAttachment;
    file->setId(QUuid::createUuid());
    file->setFileName(data("file"));
    file->setMimeType(QStringLiteral("application/pdf"));
    file->setFileSize(1000);
    file->setCreatedAt(clock.now());
    shownNote->appendAttachment(file);
    store->save();
    ASSERT_NE(load(false), nullptr);
    openNote(shownNote);
    QQuickWindow *window = harness->window();

    // Lists what each tab has to show. The title and tag belong to the page's header and are
    // checked once, together with the first tab.
    const struct {
        NoteDetailTab::Value tab;
        QStringList shown;
    } tabs[] = {
        {NoteDetailTab::summary, {data("title"), data("tag"), data("summary")}},
        {NoteDetailTab::transcript, {data("speaker"), data("passage")}},
        {NoteDetailTab::crafts, {data("craftType"), data("craftText")}},
        {NoteDetailTab::tasks, {data("task")}},
        {NoteDetailTab::attachments, {data("file")}},
    };
    for (const auto &tab : tabs) {
        SCOPED_TRACE(NoteDetailTab::rawValue(tab.tab).toStdString());
        page()->selectTab(tab.tab);
        for (const QString &text : tab.shown) {
            // Texts can appear a little after the tab is chosen, so each one has up to five
            // seconds. On failure the message lists the probe texts that are on screen, which
            // shows whether the text is missing or altered.
            EXPECT_TRUE(waitUntil([&] { return probe.shows(window, text); }, std::chrono::seconds(5)))
                << text.toStdString() << "\nshown:\n"
                << probe.shownProbeTexts(window).join('\n').toStdString();
        }
        // Asked again on every tab, since the probe looks at the window as it is now, and only
        // after the tab's texts have appeared.
        EXPECT_EQ(probe.problems(window), QStringList());
    }

    // The quiz's question and answers in the study sheet.
    page()->selectTab(NoteDetailTab::crafts);
    QQuickItem *quizCard = nullptr;
    // The card found is kept in the outer variable, so the search stops at the first hit and the
    // card can be used after the wait.
    ASSERT_TRUE(waitUntil([&] {
        for (int row = 0; row < 2 && !quizCard; ++row) {
            QQuickItem *found = harness->findVisual(QStringLiteral("studyCraftCard_%1").arg(row));
            quizCard = found && found->isVisible() ? found : nullptr;
        }
        return quizCard != nullptr;
    }));
    click(quizCard->findChild<QQuickItem *>(QStringLiteral("studyCardStartButton")));
    ASSERT_TRUE(waitUntil([&] { return popupShown("studyCraftSheet") && page()->studySheet(); }));
    // The sheet can be there before its quiz is, so the quiz is awaited separately. The sheet
    // itself was already seen to exist in the wait above.
    ASSERT_TRUE(waitUntil([&] { return page()->studySheet()->quiz() != nullptr; }));
    QuizViewModel *quiz = page()->studySheet()->quiz()->quiz();
    // Goes straight to the question phase, whatever phase the sheet starts in, so that the
    // question and both options are on screen to be compared.
    quiz->enter(QuizViewModel::QuizPhase::Question);
    for (const QString &text : {data("title"), data("question"), data("optionA"), data("optionB")}) {
        EXPECT_TRUE(waitUntil([&] { return probe.shows(window, text); }, std::chrono::seconds(5)))
            << text.toStdString() << "\nshown:\n"
            << probe.shownProbeTexts(window).join('\n').toStdString();
    }
    EXPECT_EQ(probe.problems(window), QStringList());
    picture(QStringLiteral("markup-as-text-quiz"));
    // Asked at the very end, so that a request set off by any of the tabs or by the study sheet
    // has had time to arrive.
    EXPECT_EQ(probe.requestsAfter(), QStringList());
}

// The window is only 900 wide and the crafts pane takes part of that. All positions are compared
// in scene coordinates, which include the bar's scroll offset, so a tab counts by where it is
// drawn and not by its place in the row.
TEST_F(NoteScreenViewTest, EveryTabStaysReachableBesideASidePane) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        clearLibrary();
        Note *talk = syncedNote(QStringLiteral("Quarterly review with the design team"), 42);
        talk->setAudioLength(1865);
        talk->setServerAudioUrl(QStringLiteral("https://example.test/review.m4a"));
        talk->setTranscriptionJson(QStringLiteral("[]"));
        store->save();
        ASSERT_NE(load(dark, QSize(900, 620)), nullptr);
        openNote(talk);
        click(item("noteCraftsButton"));
        ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsSidePane"); }));

        QQuickItem *bar = item("noteTabBar");
        QQuickItem *pane = item("noteInspectorPane");
        ASSERT_TRUE(bar && pane);
        // Both edges are taken in the scene, and the comparisons allow half a pixel for fractional
        // layouts. If the bar ends at 560, a tab ending at 560.4 is inside and one ending at 561
        // is not.
        const auto sceneLeft = [](QQuickItem *of) { return of->mapToScene(QPointF(0, 0)).x(); };
        const auto sceneRight = [](QQuickItem *of) { return of->mapToScene(QPointF(of->width(), 0)).x(); };
        // The seen part of the bar: its own box, cut by the column it sits in.
        ASSERT_TRUE(waitUntil([&] { return sceneRight(bar) <= sceneLeft(pane) + 0.5; }))
            << sceneRight(bar) << " > " << sceneLeft(pane);
        const QVariantList tabs = page()->tabs();
        ASSERT_GE(tabs.size(), 5);
        const int lastTab = int(tabs.size()) - 1;
        const double contentWidth = bar->property("contentWidth").toDouble();
        ASSERT_GT(contentWidth, bar->width()) << "the window is narrow enough for the bar to scroll";

        // Each tab, chosen from the keyboard or clicked once scrolled to, is
        // whole inside the bar's seen area and becomes the selected one.
        const auto tabItem = [&](int position) {
            // The tabs are named after the model's own tab names, so position and item cannot
            // drift apart. The converted name is a temporary that lives until item() has returned.
            return item(("noteTab-" + tabs.at(position).toMap().value("name").toString()).toLatin1().constData());
        };
        const auto wholeInView = [&](QQuickItem *tab) {
            return tab && sceneLeft(tab) >= sceneLeft(bar) - 0.5 && sceneRight(tab) <= sceneRight(bar) + 0.5;
        };
        // First the far end, then the start, then a tab between them, so the bar has to follow the
        // selection in both directions.
        for (int position : {lastTab, 0, 2}) {
            SCOPED_TRACE(position);
            page()->selectTabAt(position);
            QQuickItem *tab = tabItem(position);
            ASSERT_TRUE(waitUntil([&] { return wholeInView(tab); }))
                << sceneLeft(tab) << "-" << sceneRight(tab) << " in " << sceneLeft(bar) << "-" << sceneRight(bar);
        }
        picture(QStringLiteral("tabs-beside-crafts-pane"));
        // Back to the first tab, so that the last one is out of view. The check after it matters:
        // if the last tab were already in view, the wheel loop would end before its first turn and
        // prove nothing.
        page()->selectTabAt(0);
        ASSERT_TRUE(waitUntil([&] { return wholeInView(tabItem(0)); }));
        QQuickItem *last = tabItem(lastTab);
        EXPECT_FALSE(wholeInView(last));
        // A wheel turn over the bar scrolls it sideways to the last tab, which a click then selects.
        const QPoint overBar = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint();
        // One turn is an angle of -120, a single notch downwards on a common mouse wheel, and it
        // has to move the bar sideways. The loop stops as soon as the last tab is whole in view
        // and gives up after 20 notches.
        for (int turn = 0; turn < 20 && !wholeInView(last); ++turn) {
            QWheelEvent wheel(overBar, harness->window()->mapToGlobal(overBar), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(harness->window(), &wheel);
            // The condition never holds, so this is just a pause of 20 ms in which the window goes
            // on handling events and scrolling.
            waitUntil([] { return false; }, std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(waitUntil([&] { return wholeInView(last); }));
        click(last);
        EXPECT_TRUE(waitUntil([&] {
            return page()->selectedTabName() == tabs.at(lastTab).toMap().value("name").toString();
        }));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        root->back();
        QCoreApplication::processEvents();
    }
}

// The Ask AI pane beside a note asks the backend about that note and shows
// the answer in the pane; closing it takes the pane's model away with it.
TEST_F(NoteScreenViewTest, TheAskAIPaneAnswersAQuestionAboutTheNote) {
    server.route("GET", QStringLiteral("/api/v1/ask-ai/conversations"),
                 AskAIResponses::noConversations());
    server.route("POST", QStringLiteral("/api/v1/ask-ai/query"),
                 AskAIResponses::answerCiting(42, QStringLiteral("Launch plan")));
    // Declared before the guard below, so the defaults that point to it are cleared before it is
    // destroyed.
    AIRepository repository{api};
    const auto noDefaults = askAIDefaults(repository);

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        clearLibrary();
        // Requests of the round before are dropped, so the first query found further down is the
        // one sent in this round.
        server.clearRequests();
        // A note of its own in each scheme, so that the pane starts on its welcome.
        const qint64 serverId = dark ? 43 : 42;
        Note *plan = syncedNote(QStringLiteral("Launch plan"), serverId);
        ASSERT_NE(load(dark), nullptr);
        openNote(plan);

        click(item("noteAskAIButton"));
        ASSERT_TRUE(waitUntil([&] { return shown("mac.askAI"); }));
        EXPECT_EQ(page()->activeInspector(), QStringLiteral("askAI"));
        auto *pane = harness->findVisual(QStringLiteral("mac.askAI"));
        ASSERT_NE(pane, nullptr);
        auto *askAI = pane->property("screen").value<AskAIScreenModel *>();
        ASSERT_NE(askAI, nullptr);
        EXPECT_TRUE(askAI->compact());
        // Becomes null by itself when the model is destroyed, which is how the test sees later
        // that closing the pane really ended it.
        QPointer<AskAIScreenModel> firstModel(askAI);
        picture(QStringLiteral("ask-ai-pane-welcome"));

        // Looked up inside the welcome view, so that a composer of the same name in another part
        // of the pane is not taken by mistake.
        QQuickItem *composer = item("welcomeComposer")->findChild<QQuickItem *>(QStringLiteral("mac.askAI.composer"));
        click(composer);
        ASSERT_TRUE(composer->hasActiveFocus());
        for (const QChar c : QStringLiteral("When is the launch?")) {
            QTest::keyClick(harness->window(), c.toLatin1());
        }
        QTest::keyClick(harness->window(), Qt::Key_Return);
        ASSERT_TRUE(
            waitUntil([&] { return !server.requests("POST", QStringLiteral("/api/v1/ask-ai/query")).isEmpty(); }));
        // The request is known to exist from the wait above, so first() has something to return.
        const QJsonObject body =
            QJsonDocument::fromJson(server.requests("POST", QStringLiteral("/api/v1/ask-ai/query")).first().body)
                .object();
        EXPECT_EQ(body.value(QStringLiteral("question")).toString(), QStringLiteral("When is the launch?"));
        // The backend knows the note by its server id, so that number has to be in the request and
        // not the id used in the local store.
        EXPECT_EQ(body.value(QStringLiteral("noteId")).toInteger(), serverId) << QJsonDocument(body).toJson().toStdString();

        // The answer shows in the pane, under the question.
        const auto answerText = [&] {
            // Row 0 holds the question and row 1 the answer. The list returns no item for a row it
            // has not created yet; the text is then empty and the caller keeps polling.
            QQuickItem *list = harness->findVisual(QStringLiteral("messageList"));
            QQuickItem *row = nullptr;
            if (list) {
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 1));
            }
            // The plain text of the shown text boxes of the answer's row.
            QString shownText;
            // Walks the row's item tree level by level. A hidden item is dropped together with all
            // it contains, so only text in visible items is collected.
            QList<QQuickItem *> open{row};
            while (!open.isEmpty()) {
                QQuickItem *at = open.takeFirst();
                if (!at || !at->isVisible()) {
                    continue;
                }
                // This is the class behind QML's TextEdit. It is not public, so its text is
                // fetched by method name, and getText() gives the characters without formatting,
                // whereas the text property may hold markup.
                if (at->inherits("QQuickTextEdit")) {
                    QString plain;
                    QMetaObject::invokeMethod(at, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                                              Q_ARG(int, at->property("length").toInt()));
                    shownText += plain;
                }
                open.append(at->childItems());
            }
            return shownText;
        };
        ASSERT_TRUE(waitUntil([&] { return answerText().contains(QStringLiteral("The launch is on May 12.")); }))
            << answerText().toStdString();
        EXPECT_TRUE(shown("threadState"));
        picture(QStringLiteral("ask-ai-pane-answer"));

        // Closing the pane ends its model; opening it again starts a fresh one.
        click(item("compactCloseButton"));
        ASSERT_TRUE(waitUntil([&] { return !shown("mac.askAI"); }));
        EXPECT_TRUE(page()->activeInspector().isEmpty());
        // Polled because the model may be destroyed a moment after the pane has disappeared.
        EXPECT_TRUE(waitUntil([&] { return firstModel.isNull(); })) << "the closed pane's model stays behind";
        click(item("noteAskAIButton"));
        ASSERT_TRUE(waitUntil([&] { return shown("mac.askAI"); }));
        auto *again =
            harness->findVisual(QStringLiteral("mac.askAI"))->property("screen").value<AskAIScreenModel *>();
        // Only its presence is checked. Comparing addresses would prove little, as a new object
        // may be given the place of the old one, and the guarded pointer has already shown that
        // the first model is gone.
        EXPECT_NE(again, nullptr);

        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        root->back();
        QCoreApplication::processEvents();
    }
}

// At the window's narrowest and at a common width, with either side pane
// open, the header's controls and the note's title stay whole inside the
// note column, clear of the pane, and the pane's own header controls stay
// inside the pane; the share button, the actions menu and the pane's close
// button answer a click where they are drawn.
TEST_F(NoteScreenViewTest, HeaderTitleAndPaneControlsStayClearOfASidePane) {
    // No question is asked in this test, so the list of conversations that the pane loads is the
    // only Ask AI route it sets up.
    server.route("GET", QStringLiteral("/api/v1/ask-ai/conversations"),
                 AskAIResponses::noConversations());
    AIRepository repository{api};
    const auto noDefaults = askAIDefaults(repository);

    // One side pane to be tried: the button that opens it, the item that shows it is open, the
    // controls in its own header, and the one among them that closes it.
    struct Pane {
        const char *name;
        const char *button;
        const char *shown;
        std::vector<const char *> headerControls;
        const char *close;
    };
    const std::vector<Pane> panes{
        {"crafts", "noteCraftsButton", "noteCraftsSidePane", {"craftsPaneTitle", "inspectorClose"}, "inspectorClose"},
        {"ask-ai",
         "noteAskAIButton",
         "mac.askAI",
         {"compactTitle", "compactNewChatButton", "compactCloseButton"},
         "compactCloseButton"},
    };
    const auto sceneBox = [](QQuickItem *of) { return of->mapRectToScene(QRectF(0, 0, of->width(), of->height())); };
    // Only left and right edges are compared, with half a pixel of tolerance. In a column from 220
    // to 590, a box from 550 to 590.4 is inside and one from 550 to 591 is not.
    const auto inside = [](const QRectF &box, const QRectF &in) {
        return box.left() >= in.left() - 0.5 && box.right() <= in.right() + 0.5;
    };
    const auto text = [](const QRectF &box) {
        return QStringLiteral("%1..%2").arg(box.left()).arg(box.right()).toStdString();
    };

    // Two schemes, two widths and two panes make eight rounds, each with a library, window and
    // picture of its own.
    for (const bool dark : {false, true}) {
        for (const int width : {900, 1180}) {
            for (const Pane &pane : panes) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(dark ? "dark" : "light").arg(width).arg(pane.name).toStdString());
                clearLibrary();
                Note *talk = syncedNote(QStringLiteral("Quarterly review with the design team and the product leads"),
                                        42);
                talk->setAudioLength(1865);
                talk->setServerAudioUrl(QStringLiteral("https://example.test/review.m4a"));
                talk->setTranscriptionJson(QStringLiteral("[]"));
                // Far longer than the column is wide, like the title, so a label that did not
                // shorten itself would push the header's controls out of the column.
                talk->setTagName(QStringLiteral("Customer research interviews for the spring launch, the partner "
                                                "programme and the regional sales kick-off"));
                store->save();
                ASSERT_NE(load(dark, QSize(width, 620)), nullptr);
                openNote(talk);
                click(item(pane.button));
                ASSERT_TRUE(waitUntil([&] { return shown(pane.shown); }));
                // Opening the pane narrows the column, so one more frame is drawn before any box
                // is measured.
                settle();
                QQuickItem *side = item("noteInspectorPane");
                QQuickItem *column = item("noteMainColumn");
                ASSERT_TRUE(side && column);
                const QRectF paneBox = sceneBox(side);
                const QRectF columnBox = sceneBox(column);
                // All later checks measure against these two boxes, so it is settled first that
                // column and pane do not overlap.
                ASSERT_LE(columnBox.right(), paneBox.left() + 0.5);
                EXPECT_GE(paneBox.width(), 300);
                EXPECT_LE(paneBox.width(), 410);

                // Each shown header control is whole, in its place and beside the next.
                std::vector<QRectF> controls;
                for (const char *name : {"noteBackButton", "noteStarButton", "noteCraftsButton", "noteAskAIButton",
                                         "noteShareButton", "noteMenuButton"}) {
                    SCOPED_TRACE(name);
                    QQuickItem *control = item(name);
                    ASSERT_TRUE(control && control->isVisible());
                    const QRectF box = sceneBox(control);
                    // A control drawn narrower than its implicit width has been squeezed by the
                    // layout, even when it still lies inside the column.
                    EXPECT_GE(box.width(), control->implicitWidth() - 0.5);
                    EXPECT_TRUE(inside(box, columnBox)) << text(box) << " in " << text(columnBox);
                    // The names are listed from left to right, so comparing each control with the
                    // one before it is enough to find an overlap in the whole row.
                    if (!controls.empty()) {
                        EXPECT_GE(box.left(), controls.back().right() - 0.5) << "overlaps the control before it";
                    }
                    controls.push_back(box);
                }
                // These may be shortened to fit, so unlike the buttons above they are not held to
                // their natural width, only to the column.
                for (const char *name : {"noteBreadcrumb", "noteHeaderTitle", "noteTitleField", "noteTitleShown",
                                         "noteMetadataLine", "tagMenuButton", "playerExpanded", "speedButton",
                                         "collapseButton"}) {
                    SCOPED_TRACE(name);
                    QQuickItem *title = item(name);
                    ASSERT_NE(title, nullptr);
                    EXPECT_TRUE(inside(sceneBox(title), columnBox)) << text(sceneBox(title)) << " in " << text(columnBox);
                }
                QQuickItem *tagLabel = item("tagMenuLabel");
                ASSERT_NE(tagLabel, nullptr);
                EXPECT_TRUE(tagLabel->property("truncated").toBool()) << "the long tag name is elided";
                EXPECT_GT(tagLabel->width(), 40) << "and still readable";
                for (const char *name : pane.headerControls) {
                    SCOPED_TRACE(name);
                    QQuickItem *control = item(name);
                    ASSERT_TRUE(control && control->isVisible());
                    EXPECT_GT(control->width(), 0);
                    EXPECT_TRUE(inside(sceneBox(control), paneBox)) << text(sceneBox(control)) << " in " << text(paneBox);
                }
                // The name carries both pane and width, as in crafts-pane-at-900, so the pictures
                // of the rounds do not replace one another.
                picture(QStringLiteral("%1-pane-at-%2").arg(pane.name).arg(width));

                // The controls answer where they are drawn.
                click(item("noteShareButton"));
                ASSERT_TRUE(waitUntil([&] { return popupShown("noteSharePopover"); }));
                QTest::keyClick(harness->window(), Qt::Key_Escape);
                ASSERT_TRUE(waitUntil([&] { return !page()->showingShare() && !popupShown("noteSharePopover"); }));
                click(item("noteMenuButton"));
                ASSERT_TRUE(waitUntil([&] { return shown("noteMenu-copyText"); }));
                QTest::keyClick(harness->window(), Qt::Key_Escape);
                ASSERT_TRUE(waitUntil([&] { return !shown("noteMenu-copyText"); }));
                click(item(pane.close));
                ASSERT_TRUE(waitUntil([&] { return !shown(pane.shown); }));
                // The page's model must agree that no pane is open, beyond the pane's item being
                // hidden.
                EXPECT_TRUE(page()->activeInspector().isEmpty());

                EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
                root->back();
                QCoreApplication::processEvents();
            }
        }
    }
}

} // namespace

// What the page hands its tabs, pane and popover reaches them: the Crafts
// tab's Create shows the crafts pane; the summary's copy button shows its
// copied look until 1.5 s after the copy; offline, the crafts pane and the
// share popover say so and offer no generation and no publishing.
TEST_F(NoteScreenViewTest, CreateCopyAndOfflineReachTheirControls) {
    using namespace std::chrono_literals;
    Note *talk = syncedNote(QStringLiteral("Planning"), 42);
    ASSERT_NE(load(false), nullptr);
    openNote(talk);

    page()->selectTab(NoteDetailTab::summary);
    ASSERT_TRUE(waitUntil([&] { return shown("noteSummaryTab"); }));
    QQuickItem *summary = item("noteSummaryTab");
    QQuickItem *copyButton = item("copySummaryButton");
    click(copyButton);
    ASSERT_TRUE(waitUntil([&] { return summary->property("copied").toBool(); }));
    EXPECT_EQ(copyButton->property("symbol").toString(), QStringLiteral("checkmark"));
    // The text comes from syncedNote(), which gives its notes this summary; the test sets none. It
    // is read from the application's clipboard, so the whole way from the button is covered.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A summary"));
    // Checks the 1.5 s from both sides: after 1400 ms the copied look must still be there, and 200
    // ms later, at 1600 ms, it must go.
    pass(1400ms);
    EXPECT_TRUE(summary->property("copied").toBool());
    pass(200ms);
    EXPECT_TRUE(waitUntil([&] { return !summary->property("copied").toBool(); }));

    page()->selectTab(NoteDetailTab::crafts);
    ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsTab"); }));
    click(item("openCraftsPaneButton"));
    ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsSidePane"); }));
    ASSERT_TRUE(waitUntil([&] { return shown("craftType-Outline"); }));
    // Enabled while online. Without this check the disabled state below could not be put down to
    // the lost connection.
    EXPECT_TRUE(item("craftType-Outline")->isEnabled());

    connectivity.setOnline(false);
    QQuickItem *pane = item("noteCraftsSidePane");
    EXPECT_TRUE(waitUntil([&] { return !item("craftType-Outline")->isEnabled(); }));
    // Searched in the pane only, so that a notice in another part of the page cannot stand in for
    // the pane's own.
    QQuickItem *paneNotice = pane->findChild<QQuickItem *>(QStringLiteral("noticeFill"));
    ASSERT_NE(paneNotice, nullptr);
    EXPECT_TRUE(paneNotice->isVisible());
    click(item("noteShareButton"));
    // The card is awaited together with the popover, so that the check after it reads a card that
    // is really on screen. Offline it stays visible but cannot be used.
    ASSERT_TRUE(waitUntil([&] { return popupShown("noteSharePopover") && shown("publishCard"); }));
    EXPECT_FALSE(item("publishCard")->isEnabled());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}
